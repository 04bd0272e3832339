#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The find bar under the preview's toolbar: the text to look for, next and previous, match case.
// It only asks; the preview searches the pages and says whether anything was found.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    QString text() const;
    bool matchCase() const;
    void setStatus(const QString &status);
    void activate(); // show, focus and select the text

    QLineEdit *lineEdit() const { return m_edit; }

Q_SIGNALS:
    void findNext();
    void findPrevious();
    void criteriaChanged();
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_edit;
    QCheckBox *m_matchCase;
    QLabel *m_status;
};

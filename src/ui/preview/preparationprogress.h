#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

// The status bar's part for a long preparation: rows and pages done so far and a "取消" button.
// While it is active the window keeps painting between chunks of the run, but only the button
// takes input: other clicks, keys and shortcuts would act on pages about to be replaced, so they
// are dropped; Esc presses the button.
class PreparationProgress : public QWidget
{
    Q_OBJECT

public:
    explicit PreparationProgress(QWidget *parent = nullptr);
    ~PreparationProgress() override;

    void setProgress(int rowsDone, int rowCount, int pagesDone);
    // Shows the part and holds back other input, or hides it and lets input through again.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_active = false;
};

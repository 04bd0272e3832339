#pragma once

#include "report/page.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// Paper, orientation and margins of a report page, asked before the report is prepared again.
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(const report::Page &page, QWidget *parent = nullptr);

    // The page given, with the paper, orientation and margins chosen.
    report::Page page() const;

    // The named paper sizes offered (portrait, mm); the last entry is the custom size.
    struct Paper
    {
        QString name;
        QSizeF size;
    };
    static QList<Paper> papers();

private:
    void paperChosen(int index);
    void sizeEdited();

    report::Page m_page;
    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_bottom;
};

#pragma once

#include "report/page.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// 页面设置: the paper (the receipt forms, named sizes or a custom width and height), orientation
// and margins of a report page, for the designer and the preview alike.
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(const report::Page &page, QWidget *parent = nullptr);

    // The page given, with the paper, orientation and margins chosen.
    report::Page page() const;

private:
    void paperChosen(int index);
    void sizeEdited();
    // Flags a continuous form whose length is no whole number of the printer's line steps and
    // offers the nearest real length.
    void checkFormLength();

    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QLabel *m_lengthWarning;
    QPushButton *m_fixLength;
    QDoubleSpinBox *m_margins[4]; // left, top, right, bottom
    bool m_updating = false;
    report::Page m_page;
};

#pragma once

#include "ui/designer/designdocument.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace designer {

// Paper size (named sizes or custom width and height), orientation and margins of a page.
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    PageSetupDialog(const PageSetup &setup, QWidget *parent = nullptr);

    PageSetup pageSetup() const;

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
};

} // namespace designer

#pragma once

#include "designdocument.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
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

    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_margins[4]; // left, top, right, bottom
    bool m_updating = false;
};

} // namespace designer

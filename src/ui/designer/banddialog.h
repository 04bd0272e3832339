#pragma once

#include "bandcommands.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace designer {

// A band's name, type, height, the dataset a master band repeats over and whether it keeps the
// bands before it on its page.
class BandDialog : public QDialog
{
    Q_OBJECT

public:
    BandDialog(const BandSettings &settings, const QStringList &datasets,
               QWidget *parent = nullptr);

    BandSettings settings() const;

private:
    QLineEdit *m_name;
    QComboBox *m_type;
    QDoubleSpinBox *m_height;
    QComboBox *m_dataset;
    QCheckBox *m_keepHeader;
};

} // namespace designer

#pragma once

#include "form/calibration.h"

#include <QString>

namespace report {

// Keeps each printer's calibration in the user's settings, outside the template: the same
// template prints on several PCs, each with its own printers.
class CalibrationStore
{
public:
    // The user's settings file of the program.
    CalibrationStore();
    // A settings file of its own (tests).
    explicit CalibrationStore(const QString &fileName);

    // The printer's calibration; none (identity) for unknown printers and for an empty name.
    // A stored entry that is no number, not finite or beyond Calibration's limits is ignored
    // (identity) with a warning that names the printer, logged and put in *warning.
    Calibration load(const QString &printerName, QString *warning = nullptr) const;
    // Saving the identity forgets the printer. An empty name is ignored. Throws Error for a
    // calibration beyond the limits.
    void save(const QString &printerName, const Calibration &calibration);

private:
    QString m_fileName;
};

} // namespace report

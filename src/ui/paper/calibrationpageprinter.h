#pragma once

#include <QSizeF>

class QPrinter;

// Prints the calibration page on a printer as it is, without the printer's stored correction,
// so that what the operator measures is the printer's own error.
namespace CalibrationPagePrinter {

// Full page on paper of paperMm (A4 unless given), no margins added. Throws Error when printing
// cannot start.
void print(QPrinter &printer, const QSizeF &paperMm = QSizeF(210, 297));

} // namespace CalibrationPagePrinter

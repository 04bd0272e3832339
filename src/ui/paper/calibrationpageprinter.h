#pragma once

class QPrinter;

// Prints the calibration page on a printer as it is, without the printer's stored correction,
// so that what the operator measures is the printer's own error.
namespace CalibrationPagePrinter {

// Full page, A4, no margins added. Throws Error when printing cannot start.
void print(QPrinter &printer);

} // namespace CalibrationPagePrinter

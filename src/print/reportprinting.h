// print: printing without windows (printer catalogue, sending prepared pages to a queue).
#pragma once

#include <QList>

#include <functional>

class QPrinter;
namespace report {
class Report;
struct PreparedReport;
}

// Sends prepared pages to a printer (a real queue or a PDF file) through the page painter, the
// same renderer the preview draws with.
namespace ReportPrinting {

// The 0-based pages the printer's range settings select (all, page range, current page).
QList<int> selectedPages(const QPrinter &printer, int pageCount, int currentPage);

// Prints the selected pages: the paper of each sheet is the prepared page's size, the page origin
// is the paper's corner (full page, so no margin is added on top of the template's own), copies
// and collation as the printer says; a printer queue's stored calibration (CalibrationStore) is
// applied. Throws Error when printing cannot start, and before anything is printed when a barcode
// cannot be printed at the printer's resolution (naming the objects of report when given).
// beforeHandOver runs once those checks passed, right before the job is made; when it throws,
// nothing is printed.
void print(const report::PreparedReport &prepared, QPrinter &printer, int currentPage = 0,
           const report::Report *report = nullptr, const std::function<void()> &beforeHandOver = {});

// The resolution barcodes are checked at: the printer driver's (as CUPS has it for the queue,
// not Qt's nominal 1200 dpi), and BarcodeCheck::ExportDpi for a PDF file, which is printed later
// on a printer nobody knows yet.
double barcodeDpi(const QPrinter &printer);

} // namespace ReportPrinting

#pragma once

#include <QList>

class QPrinter;
namespace report { struct PreparedReport; }

// Sends prepared pages to a printer (a real queue or a PDF file) through the page painter, the
// same renderer the preview draws with.
namespace ReportPrinting {

// The 0-based pages the printer's range settings select (all, page range, current page).
QList<int> selectedPages(const QPrinter &printer, int pageCount, int currentPage);

// Prints the selected pages: the paper of each sheet is the prepared page's size, the page origin
// is the paper's corner (full page, so no margin is added on top of the template's own), copies
// and collation as the printer says; a printer queue's stored calibration (CalibrationStore) is
// applied. Throws Error when printing cannot start.
void print(const report::PreparedReport &prepared, QPrinter &printer, int currentPage = 0);

} // namespace ReportPrinting

#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

class Report;
struct BarcodeSymbol;
struct PreparedReport;

// Refuses barcodes that would print as something no scanner reads: a symbol that could not be
// encoded, a linear code whose bars are too low, or modules narrower than two dots of the
// device (a dot-wide bar grows or vanishes with the ink). Printing checks at the printer's
// resolution; PDF, PNG and the designer at ExportDpi, so a file printed later still scans.
class BarcodeCheck
{
public:
    static constexpr double ExportDpi = 300.0;
    static constexpr double MinimumDots = 2.0;
    static constexpr double MinimumBarHeight = 0.15; // of a linear code's width

    // Why the symbol cannot be printed in a box of boxMm at dpi; empty when it can.
    static QString problem(const BarcodeSymbol &symbol, const QString &content, const QSizeF &boxMm,
                           double dpi);

    // One line per barcode of the prepared pages that cannot be printed at dpi, naming the object
    // from the template when given ("条码 二维码：…"); repeats are left out.
    static QStringList check(const PreparedReport &prepared, double dpi,
                             const Report *report = nullptr);
};

} // namespace report

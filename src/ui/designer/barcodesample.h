#pragma once

#include "report/barcodesymbol.h"
#include "report/reportobject.h"

#include <memory>

namespace designer {

class FieldValues;

// A barcode object as the design view draws it: with the stored receipt's values when data is
// shown, otherwise with sample values in place of its fields, so the operator sees the code's
// real size and density while placing it; and why it would not print.
namespace BarcodeSample {

// The displayed code encoded, kept while its content and options stay: the view repaints often
// (every step of a drag), and a QR code's encoding costs more than drawing it.
class Encoded
{
public:
    std::shared_ptr<const report::BarcodeSymbol> symbol(const report::ReportObject &displayed);

private:
    report::BarcodeOptions m_options;
    QString m_text;
    std::shared_ptr<const report::BarcodeSymbol> m_symbol;
};

// The object with its content resolved for display.
report::ReportObject displayed(const report::ReportObject &object, const FieldValues *values);

// Why the displayed code cannot be printed (checked at the resolution of PDF and PNG output,
// the smallest any output is checked at); empty when it can.
QString problem(const report::ReportObject &displayed);
// The same for a code already encoded.
QString problem(const report::ReportObject &displayed, const report::BarcodeSymbol &symbol);

} // namespace BarcodeSample

} // namespace designer

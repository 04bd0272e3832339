#pragma once

#include "report/reportobject.h"

namespace designer {

class FieldValues;

// A barcode object as the design view draws it: with the stored receipt's values when data is
// shown, otherwise with sample values in place of its fields, so the operator sees the code's
// real size and density while placing it; and why it would not print.
namespace BarcodeSample {

// The object with its content resolved for display.
report::ReportObject displayed(const report::ReportObject &object, const FieldValues *values);

// Why the displayed code cannot be printed (checked at the resolution of PDF and PNG output,
// the smallest any output is checked at); empty when it can.
QString problem(const report::ReportObject &displayed);

} // namespace BarcodeSample

} // namespace designer

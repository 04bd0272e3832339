#pragma once

#include <QChar>
#include <QString>

#include "numbertext.h"

// How the item grid shows a cell: text that reads as a number is shown in the cell's float
// format, anything else exactly as typed. Display only; the stored text stays as it is.
namespace CellDisplayFormat {

// The formats the grid knows: "%g" (general, as NumberText writes numbers) and "%.Nf" (fixed,
// N decimals, rounded half up on the decimal digits). Any other format leaves the text alone.
QString generalFormat();

// The text shown for `text` under `format`. Text that is no number in NumberText's grammar
// (locale decimal separator, optional exponent) comes back unchanged.
QString apply(const QString &text, const QString &format,
              QChar decimalSeparator = NumberText::localeDecimalSeparator());

// A value in fixed notation with `decimals` decimals, rounded half up on the value's 18
// significant digits (so 4.995 shows as 5.00, as its capitals read), "-" only for a nonzero result.
QString fixed(long double value, int decimals,
              QChar decimalSeparator = NumberText::localeDecimalSeparator());

} // namespace CellDisplayFormat

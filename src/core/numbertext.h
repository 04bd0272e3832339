#pragma once

#include <QChar>
#include <QString>

// NumberText: amounts, quantities and prices live as text everywhere (grid cells, fields, the
// database). These two routines are the only way between that text and a number, so every
// computation in the program rounds the same way.
namespace NumberText {

// The decimal separator of the user's locale.
QChar localeDecimalSeparator();

// Text to number, parsed in 80-bit extended precision. Grammar: optional spaces, optional sign,
// digits with `decimalSeparator` (at least one digit), optional exponent ("E"/"e", optional sign,
// digits), optional trailing spaces. Anything else throws NumberFormatError.
long double parse(const QString &text, QChar decimalSeparator = localeDecimalSeparator());

// As parse(), but reports failure instead of throwing.
bool tryParse(const QString &text, long double *value,
              QChar decimalSeparator = localeDecimalSeparator());

// Number to text: general format with 15 significant digits (the value is taken to 18 digits
// first, then rounded half up on the 16th), trailing zeros removed, no thousands separators.
// Fixed notation for decimal exponents -3..15 (value = 0.d1d2... x 10^E), otherwise "1.5E-7".
QString format(long double value, QChar decimalSeparator = localeDecimalSeparator());

} // namespace NumberText

#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The forgiving reading the grid's column total applies to each amount cell: it never fails
// loudly, because operators type notes into the amount column too.
namespace LenientNumber {

// Leading characters that cannot start a number are dropped ("-" among them makes the value
// negative, a "(" too), thousands separators are dropped, reading stops at the first character
// that is not a digit, sign, separator or "E". An empty remainder or a lone "-" is 0; a remainder
// that still is no number (1.2.3) gives nothing.
std::optional<double> read(const QString &text, QChar decimalSeparator, QChar groupSeparator);

// As above with the user's locale separators.
std::optional<double> read(const QString &text);

} // namespace LenientNumber

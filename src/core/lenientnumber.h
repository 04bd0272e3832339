#pragma once

#include <QChar>
#include <QString>

#include <optional>

// A forgiving reading that picks a number out of free text ("约 -12 元" gives -12) and never
// fails loudly. The grid does not use it for amounts: a total that skipped junk or stopped at a
// lower-case "e" disagreed with the cell on screen and the printed line (ItemGrid::readAmount is
// the one reading there).
namespace LenientNumber {

// Leading characters that cannot start a number are dropped ("-" among them makes the value
// negative, a "(" too), thousands separators are dropped, reading stops at the first character
// that is not a digit, sign, separator or "E". An empty remainder or a lone "-" is 0; a remainder
// that still is no number (1.2.3) gives nothing.
std::optional<double> read(const QString &text, QChar decimalSeparator, QChar groupSeparator);

// As above with the user's locale separators.
std::optional<double> read(const QString &text);

} // namespace LenientNumber

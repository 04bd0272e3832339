#pragma once

#include "numbertext.h"

#include <QString>

// A number as a Chinese input method types it, in the ASCII form the number rules read: full-width
// digits (０–９), signs (＋ －, and the minus sign −), the full-width and ideographic full stops
// (． 。) as the decimal separator, full-width e/E and the ideographic space. ２ looks like 2 and
// is meant as 2; what is no number after this stays as typed, for the number rules to refuse.
namespace AsciiNumber {

QString fromInput(const QString &text, QChar decimalSeparator = NumberText::localeDecimalSeparator());

} // namespace AsciiNumber

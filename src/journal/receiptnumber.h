#pragma once

#include <QString>

// Receipt numbers as operators write them: an optional prefix followed by digits ("000123",
// "NO.0099"). The next number counts up the last run of digits and keeps its width (leading zeros),
// growing it only when it overflows ("999" -> "1000").
namespace ReceiptNumber {

// The number after `number`; empty when it has no digits to count up.
QString next(const QString &number);

} // namespace ReceiptNumber

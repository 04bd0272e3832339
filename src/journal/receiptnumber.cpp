/*
 * Counts up the last run of ASCII digits in a receipt number, carrying leftward and keeping the
 * prefix, the suffix and the width.
 */
#include "receiptnumber.h"

namespace ReceiptNumber {

QString next(const QString &number)
{
    // Only ASCII digits count: a full-width digit is part of the prefix text.
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype end = number.size();
    while (end > 0 && !isDigit(number.at(end - 1)))
        --end;
    if (end == 0)
        return {};
    qsizetype begin = end;
    while (begin > 0 && isDigit(number.at(begin - 1)))
        --begin;
    QString digits = number.mid(begin, end - begin);
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    // All nines carry past the front: "NO.999" becomes "NO.000" and then "NO.1000". "A12B" gives
    // "A13B", with its suffix kept.
    if (i < 0)
        digits.prepend(u'1');
    return number.left(begin) + digits + number.mid(end);
}

} // namespace ReceiptNumber

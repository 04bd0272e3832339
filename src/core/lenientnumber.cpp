/*
 * Picks a number out of free text in two passes. The first pass skips to the first digit or
 * decimal separator and notes any '-' or '(' as a sign. The second gathers digits, separators,
 * signs and 'E', drops group separators, and hands the result to NumberText::tryParse.
 */
#include "lenientnumber.h"

#include "numbertext.h"

#include <QLocale>

namespace LenientNumber {

std::optional<double> read(const QString &text, QChar decimalSeparator, QChar groupSeparator)
{
    const auto isDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    // "约 -12 元": the first three characters are skipped with negative set, and the remainder "12"
    // stops at the space, giving -12.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c) || c == decimalSeparator)
            break;
        if (c == u'-' || c == u'(')
            negative = true;
    }

    QString remainder;
    remainder.reserve(n - i);
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == groupSeparator)
            continue;
        // A sign after the first digit stays in the remainder, so "5-3" reaches tryParse whole and
        // gives nothing.
        if (!(isDigit(c) || c == decimalSeparator || c == u'+' || c == u'-' || c == u'E'))
            break;
        remainder += c;
    }
    if (remainder.isEmpty() || remainder == u"-")
        return 0.0;

    long double value = 0;
    if (!NumberText::tryParse(remainder, &value, decimalSeparator))
        return std::nullopt;
    const double result = double(value);
    return negative ? -result : result;
}

std::optional<double> read(const QString &text)
{
    const QLocale locale;
    const QString group = locale.groupSeparator();
    return read(text, NumberText::localeDecimalSeparator(),
                group.size() == 1 ? group.front() : QChar(u','));
}

} // namespace LenientNumber

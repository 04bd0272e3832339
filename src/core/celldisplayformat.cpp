/*
 * Turns a cell's text into the text the grid shows. apply parses the text with NumberText, then
 * either rewrites it in general form or hands it to fixed. fixed rounds by hand on an 18-digit
 * decimal expansion rather than printing the binary value directly. Text that is no number, or a
 * format other than the two known ones, comes back as given.
 */
#include "celldisplayformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace CellDisplayFormat {

QString generalFormat()
{
    return QStringLiteral("%g");
}

QString fixed(long double value, int decimals, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return NumberText::format(value, decimalSeparator);
    // Allows up to 30 decimals; a negative count shows 0 decimals.
    decimals = std::clamp(decimals, 0, 30);

    // 18 significant digits, value = 0.d1d2...d18 x 10^exponent.
    std::string digits;
    int exponent = 0;
    const long double magnitude = std::fabs(value);
    if (magnitude != 0) {
        char buffer[64];
        // Scientific form with precision 17 gives 18 significant digits. The dot and the exponent
        // are skipped, and the exponent is raised by one so the digits read as 0.d1d2.... A zero
        // value leaves the digits empty and the exponent at 0.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                             std::chars_format::scientific, 17);
        const char *p = buffer;
        for (; p < end && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9')
                digits += *p;
        }
        std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
        exponent += 1;
    }

    // Keep the digits up to the last decimal shown and round half up on the next one.
    const int keep = exponent + decimals;
    // When even the first digit lies beyond the last decimal shown, the value shows as zero:
    // 0.0004 with 2 decimals has exponent -3, so keep is -1.
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        // For 4.995 with 2 decimals, the digits are 4995 followed by zeros and the exponent is 1,
        // so keep is 3. The kept digits 499 round up through both nines to 500, which shows as
        // 5.00.
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[std::size_t(k)] == '9')
                digits[std::size_t(k--)] = '0';
            if (k >= 0) {
                ++digits[std::size_t(k)];
            } else {
                // A carry out of every digit adds a leading 1 and one more integer place: 9.995
                // with 2 decimals becomes 1000 with exponent 2, shown as 10.00.
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }

    // Digit i (0-based) stands for 10^(exponent - 1 - i).
    auto digitAt = [&](int position) -> char {
        const int i = exponent - 1 - position;
        return i >= 0 && i < int(digits.size()) ? digits[std::size_t(i)] : '0';
    };
    QString text;
    // At least one integer digit is shown, so 0.5 shows as 0.50 and not as .50.
    const int integerDigits = std::max(exponent, 1);
    for (int position = integerDigits - 1; position >= 0; --position)
        text += QLatin1Char(digitAt(position));
    if (decimals > 0) {
        text += decimalSeparator;
        for (int position = -1; position >= -decimals; --position)
            text += QLatin1Char(digitAt(position));
    }
    // A value that rounds to all zeros gets no minus: -0.001 with 2 decimals shows 0.00.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero)
        text.prepend(u'-');
    return text;
}

QString apply(const QString &text, const QString &format, QChar decimalSeparator)
{
    long double value = 0;
    if (!NumberText::tryParse(text, &value, decimalSeparator))
        return text;
    if (format == generalFormat())
        return NumberText::format(value, decimalSeparator);
    // "%.Nf"
    if (format.size() >= 4 && format.startsWith(QLatin1String("%.")) && format.endsWith(u'f')) {
        bool ok = false;
        // For "%.2f" the text between "%." and "f" is "2". A count that does not parse, or a
        // negative one, falls through and the text comes back unchanged.
        const int decimals = format.mid(2, format.size() - 3).toInt(&ok);
        if (ok && decimals >= 0)
            return fixed(value, decimals, decimalSeparator);
    }
    return text;
}

} // namespace CellDisplayFormat

/*
 * Converts between number text and long double in both directions. tryParse checks the program's
 * grammar and, at the same time, rebuilds the text as ASCII with '.' so std::from_chars can
 * convert it independent of locale. parse is tryParse that throws. format takes 18 significant
 * digits from std::to_chars, rounds them half up to 15, trims trailing zeros and lays them out in
 * fixed or E notation. Both sides take the decimal separator as an argument, which defaults to the
 * locale's.
 */
#include "numbertext.h"

#include "error.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

namespace NumberText {

QChar localeDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // A locale whose decimal point is longer than one code unit falls back to '.'.
    return point.size() == 1 ? point.front() : QChar(u'.');
}

bool tryParse(const QString &text, long double *value, QChar decimalSeparator)
{
    // Rebuild the number in the C grammar (ASCII, "." as separator) while checking ours; the
    // conversion itself is std::from_chars, which rounds correctly and ignores the C locale.
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only U+0020 is skipped; a tab or full-width space before the number makes the text no
    // number.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string ascii;
    ascii.reserve(std::size_t(n) + 1);
    int mantissaDigits = 0;
    // Where the first significant digit sits, to tell underflow from overflow: the count of
    // integer digits from it, or minus the zeros between the separator and it.
    int significantIntegerDigits = 0;
    int leadingFractionZeros = 0;
    bool significant = false;
    // The isDigit test alone would accept other Unicode digits; the check below 128 keeps the
    // integer part to ASCII so each character can be copied as a char.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        significant = significant || text[i] != u'0';
        if (significant)
            ++significantIntegerDigits;
        ascii += char(text[i].unicode());
        ++mantissaDigits;
        ++i;
    }
    if (i < n && text[i] == decimalSeparator) {
        ascii += '.';
        ++i;
        // The fraction digits are counted with the integer digits, so ".5" passes the
        // mantissaDigits check and "." alone fails it.
        while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
            significant = significant || text[i] != u'0';
            if (!significant)
                ++leadingFractionZeros;
            ascii += char(text[i].unicode());
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return false;
    bool negativeExponent = false;
    long long exponent = 0;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ascii += char(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
            // Digits past the cap still go into the ASCII copy, but the tally stops growing, so it
            // cannot overflow; it is only used to estimate magnitude.
            if (exponent < 100000000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ascii += char(text[i].unicode());
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return false;
    }
    while (i < n && text[i] == u' ')
        ++i;
    // Any leftover character, such as a second separator in "1.2.3", rejects the whole text.
    if (i != n)
        return false;

    long double result = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    if (*first == '.' && ascii.size() == 1)
        return false;
    const auto [end, ec] = std::from_chars(first, last, result, std::chars_format::general);
    // The estimate picks the case. "1e-5000" gives 1 - 5000 < 0 and reads as zero. "0.001e-5000"
    // gives -2 - 5000 and also reads as zero. "1e5000" gives 5001 > 0 and fails.
    if (ec == std::errc::result_out_of_range) {
        // Too small for extended precision reads as zero; too large is not a usable number.
        const long long magnitude = (significantIntegerDigits > 0 ? significantIntegerDigits
                                                                  : -leadingFractionZeros)
            + (negativeExponent ? -exponent : exponent);
        if (magnitude > 0)
            return false;
        result = 0;
    } else if (ec != std::errc() || end != last) {
        return false;
    }
    *value = negative ? -result : result;
    return true;
}

long double parse(const QString &text, QChar decimalSeparator)
{
    long double value = 0;
    if (!tryParse(text, &value, decimalSeparator))
        throw NumberFormatError(text);
    return value;
}

QString format(long double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Zero is handled early because its scientific form has no significant digits for the rounding
    // below.
    if (value == 0)
        return QStringLiteral("0");

    // 18 significant digits of the extended value: d.ddddddddddddddddde[+-]x
    // A value that a double holds exactly gives the same digits through the (much faster)
    // double conversion; both are correctly rounded from the same exact value.
    char buffer[64];
    const long double magnitude = std::fabs(value);
    const double asDouble = double(magnitude);
    // Precision 17 in scientific form gives 1 + 17 = 18 significant digits, and the 64-byte buffer
    // holds them with sign and exponent.
    const auto [end, ec] = (long double)asDouble == magnitude
        ? std::to_chars(buffer, buffer + sizeof buffer, asDouble, std::chars_format::scientific, 17)
        : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    Q_ASSERT(ec == std::errc());
    char digits[19];
    int count = 0;
    const char *p = buffer;
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    }
    int exponent = 0;
    // The exponent's sign is skipped when it is '+', because std::from_chars does not accept a
    // leading '+'.
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    exponent += 1; // value = 0.d1d2... x 10^exponent

    // Round half up on the 16th digit to 15 digits.
    count = 15;
    // Example: 999999999999999.9 is held as 999999999999999.875. Its 18 digits are fifteen 9s then
    // "875". The 16th digit, 8, carries through all fifteen 9s, which gives "1" with the exponent
    // raised from 15 to 16.
    if (digits[15] >= '5') {
        int k = 14;
        while (k >= 0 && digits[k] == '9') {
            digits[k] = '0';
            --k;
        }
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            std::memset(digits + 1, '0', 14);
            ++exponent;
        }
    }
    // Trailing zeros are dropped, but at least one digit is kept.
    while (count > 1 && digits[count - 1] == '0')
        --count;

    QString text;
    text.reserve(24);
    if (value < 0)
        text += u'-';
    // Example of the fixed layout: 1234.5 gives digits "12345" with exponent 4, written as "1234"
    // then the separator then "5". Example of a small value: 0.0001234 gives exponent -3, written
    // as "0." followed by three zeros and "1234".
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += u'0';
            text += decimalSeparator;
            for (int k = exponent; k < 0; ++k)
                text += u'0';
            for (int k = 0; k < count; ++k)
                text += QChar::fromLatin1(digits[k]);
        } else {
            for (int k = 0; k < exponent; ++k)
                text += QChar::fromLatin1(k < count ? digits[k] : '0');
            if (count > exponent) {
                text += decimalSeparator;
                for (int k = exponent; k < count; ++k)
                    text += QChar::fromLatin1(digits[k]);
            }
        }
    } else {
        // Outside the fixed range, the digit string is written as d.ddd with E and the exponent
        // less one: the carried "1" with exponent 16 becomes "1E15", and 0.00001 becomes "1E-5".
        text += QChar::fromLatin1(digits[0]);
        if (count > 1) {
            text += decimalSeparator;
            for (int k = 1; k < count; ++k)
                text += QChar::fromLatin1(digits[k]);
        }
        text += u'E';
        text += QString::number(exponent - 1);
    }
    return text;
}

} // namespace NumberText

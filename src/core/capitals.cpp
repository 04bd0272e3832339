#include "capitals.h"

#include "error.h"
#include "numbertext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// The routines build their text in small fixed buffers: the line rule runs on every cursor move,
// and piecewise QString building cost several times the number conversion itself.
namespace {

constexpr char16_t Zero = u'零';

// A growing text in a fixed buffer; every text here stays below 64 characters.
struct Text
{
    char16_t chars[64];
    int size = 0;

    void append(char16_t c) { chars[size++] = c; }
    void append(const Text &other)
    {
        for (int i = 0; i < other.size; ++i)
            chars[size++] = other.chars[i];
    }
    bool endsWith(char16_t c) const { return size > 0 && chars[size - 1] == c; }
    void removeAt(int index)
    {
        for (int i = index; i + 1 < size; ++i)
            chars[i] = chars[i + 1];
        --size;
    }
    // Replaces every "零零" by "零", scanning left to right without overlap.
    void collapseZeros()
    {
        int out = 0;
        for (int i = 0; i < size; ++i) {
            chars[out++] = chars[i];
            if (chars[i] == Zero && i + 1 < size && chars[i + 1] == Zero)
                ++i;
        }
        size = out;
    }
    QString toString() const { return QString(reinterpret_cast<const QChar *>(chars), size); }
};

char16_t capitalDigit(char16_t digit)
{
    return CapitalDigits[digit - u'0'];
}

Text fourDigits(const char16_t *digits)
{
    static constexpr char16_t places[3] = {u'仟', u'佰', u'拾'};
    Text text;
    for (int k = 0; k < 3; ++k) {
        if (digits[k] == u'0') {
            text.append(Zero);
        } else {
            text.append(capitalDigit(digits[k]));
            text.append(places[k]);
        }
    }
    if (digits[3] != u'0')
        text.append(capitalDigit(digits[3]));

    // Two passes so that runs of three or four 零 collapse to one.
    text.collapseZeros();
    text.collapseZeros();
    if (text.size == 1 && text.chars[0] == Zero)
        text.size = 0;
    else if (text.endsWith(Zero))
        --text.size;
    return text;
}

bool isZeroGroup(const char16_t *digits)
{
    return digits[0] == u'0' && digits[1] == u'0' && digits[2] == u'0' && digits[3] == u'0';
}

// 10^0 .. 10^27 in extended precision, all exact (5^27 still fits the 64-bit significand).
constexpr std::array<long double, 28> powersOfTen = [] {
    std::array<long double, 28> powers{};
    long double power = 1;
    for (long double &p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// The common amount text, "  -1234.56 ", read without building a copy for the general parser:
// blanks, a sign, up to 19 significant digits with at most 27 after the separator, blanks. The
// digits as an integer and the power of ten are both exact in extended precision, so the one
// division rounds exactly as the general parser does. Anything else (an exponent, more digits,
// no digits, junk) returns false and is left to NumberText::parse, which also reports the error.
bool readPlainAmount(const QString &text, QChar separator, long double *value, bool *negative)
{
    const auto *c = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = c + text.size();
    while (c < end && *c == u' ')
        ++c;
    *negative = c < end && *c == u'-';
    if (c < end && (*c == u'-' || *c == u'+'))
        ++c;
    std::uint64_t digits = 0;
    int significant = 0;
    int fraction = 0;
    int read = 0;
    bool inFraction = false;
    for (; c < end; ++c) {
        if (*c >= u'0' && *c <= u'9') {
            if (significant > 0 || *c != u'0') {
                if (++significant > 19)
                    return false;
                digits = digits * 10 + (*c - u'0');
            }
            fraction += inFraction;
            ++read;
        } else if (*c == separator.unicode() && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    while (c < end && *c == u' ')
        ++c;
    if (c != end || read == 0 || fraction >= int(powersOfTen.size()))
        return false;
    const long double magnitude = (long double)digits / powersOfTen[fraction];
    *value = *negative ? -magnitude : magnitude;
    return true;
}

// x as NumberText writes it, 15 significant digits rounded half up from the first 18, read
// as the integer digits (right-aligned in twelve places), jiao and fen. x lies in [0.005, 10^12),
// where that text is in fixed notation. Returns the count of integer digits, which rounding can
// take to 13.
int splitFigures(double x, char16_t (&integerDigits)[12], char16_t *jiao, char16_t *fen)
{
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x,
                                      std::chars_format::scientific, 17);
    Q_ASSERT(result.ec == std::errc());
    // "d.ddddddddddddddddde-XX": the 18 digits, then x = 0.d1d2... * 10^exponent.
    char d[18];
    d[0] = buffer[0];
    std::memcpy(d + 1, buffer + 2, 17);
    const char *e = buffer + 19;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), result.ptr, exponent);
    exponent += 1;
    if (d[15] >= '5') {
        int k = 14;
        while (k >= 0 && d[k] == '9')
            d[k--] = '0';
        if (k >= 0) {
            ++d[k];
        } else {
            d[0] = '1';
            ++exponent; // the other digits are zeros already
        }
    }
    const auto digitAt = [&d](int index) -> char16_t {
        return index >= 0 && index < 15 ? char16_t(d[index]) : u'0';
    };
    for (int k = 0; k < 12; ++k)
        integerDigits[k] = exponent - 12 + k >= 0 ? digitAt(exponent - 12 + k) : u'0';
    *jiao = digitAt(exponent);
    *fen = digitAt(exponent + 1);
    return exponent;
}

} // namespace

QString FourDigitsToCapitals(QStringView digits)
{
    Q_ASSERT(digits.size() == 4);
    return fourDigits(digits.utf16()).toString();
}

QString AmountToCapitals(const QString &amount)
{
    const QChar separator = NumberText::localeDecimalSeparator();
    long double v = 0;
    bool negative = false;
    if (!readPlainAmount(amount, separator, &v, &negative)) {
        v = NumberText::parse(amount, separator);
        // The sign is read from the text without its leading blanks, which the parser allows
        // too; otherwise " -12.34" would put the minus among the digits.
        qsizetype start = 0;
        while (start < amount.size() && amount[start] == u' ')
            ++start;
        negative = start < amount.size() && amount[start] == u'-';
    }

    // Adding half a fen in extended precision and keeping two decimals rounds half away from zero.
    const double x = negative ? -double(v - 0.005L) : double(v + 0.005L);
    const auto outOfRange = [&amount] {
        return RangeError(QStringLiteral("金额 %1 超出大写金额的范围（最大 999999999999.99）")
                              .arg(amount.trimmed()));
    };
    if (!std::isfinite(x) || x >= 1e12)
        throw outOfRange();

    // Fifteen significant digits can still round x up to 10^12 (999999999999.9996 reads
    // "1000000000000"), so the range is checked again on the digits themselves.
    char16_t digits[12];
    char16_t jiao = u'0';
    char16_t fen = u'0';
    if (splitFigures(x, digits, &jiao, &fen) > 12)
        throw outOfRange();

    Text w;
    const bool hasYi = !isZeroGroup(digits);
    if (hasYi) {
        w.append(fourDigits(digits));
        w.append(u'億');
    }
    if (!isZeroGroup(digits + 4)) {
        w.append(fourDigits(digits + 4));
        w.append(u'萬');
    } else if (hasYi) {
        w.append(Zero);
    }
    w.append(fourDigits(digits + 8));
    w.append(u'圆');
    w.collapseZeros();
    if (w.size >= 2 && w.chars[w.size - 2] == Zero)
        w.removeAt(w.size - 2);

    if (jiao == u'0') {
        w.append(Zero);
    } else {
        w.append(capitalDigit(jiao));
        w.append(u'角');
    }
    if (fen != u'0') {
        w.append(capitalDigit(fen));
        w.append(u'分');
    }
    if (w.endsWith(Zero)) {
        --w.size;
        w.append(u'整');
    }
    if (w.size >= 2 && w.chars[0] == Zero && w.chars[1] != u'圆')
        w.removeAt(0);
    if (w.chars[0] == u'圆') {
        for (int i = w.size; i > 0; --i)
            w.chars[i] = w.chars[i - 1];
        w.chars[0] = Zero;
        ++w.size;
    }
    // An amount that rounds to zero fen has no sign: "-0.001" is 零圆整, as is "0.001".
    const bool roundsToZero = w.size == 3 && w.chars[0] == Zero && w.chars[1] == u'圆';
    if (negative && !roundsToZero) {
        QString result;
        result.reserve(w.size + 1);
        result += u'负';
        result += w.toString();
        return result;
    }
    return w.toString();
}

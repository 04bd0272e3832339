#include "capitals.h"

#include "error.h"
#include "numbertext.h"

#include <cmath>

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

} // namespace

QString FourDigitsToCapitals(QStringView digits)
{
    Q_ASSERT(digits.size() == 4);
    return fourDigits(digits.utf16()).toString();
}

QString AmountToCapitals(const QString &amount)
{
    const QChar separator = NumberText::localeDecimalSeparator();
    const long double v = NumberText::parse(amount, separator);

    // The sign is read from the text without its leading blanks, which the parser allows too;
    // otherwise " -12.34" would put the minus among the digits.
    qsizetype start = 0;
    while (start < amount.size() && amount[start] == u' ')
        ++start;
    const bool negative = start < amount.size() && amount[start] == u'-';

    // Adding half a fen in extended precision and keeping two decimals rounds half away from zero.
    const double x = negative ? -double(v - 0.005L) : double(v + 0.005L);
    const auto outOfRange = [&amount] {
        return RangeError(QStringLiteral("金额 %1 超出大写金额的范围（最大 999999999999.99）")
                              .arg(amount.trimmed()));
    };
    if (!std::isfinite(x) || x >= 1e12)
        throw outOfRange();

    // x is below 10^12 and at least 0.005, so its text is in fixed notation. Fifteen significant
    // digits can still round it up to 10^12 (999999999999.9996 gives "1000000000000"), so the
    // range is checked again on the digits themselves.
    const QString figures = NumberText::format(x, separator);
    qsizetype point = figures.indexOf(separator);
    if (point < 0)
        point = figures.size();
    if (point > 12)
        throw outOfRange();
    const char16_t jiao = point + 1 < figures.size() ? figures[point + 1].unicode() : u'0';
    const char16_t fen = point + 2 < figures.size() ? figures[point + 2].unicode() : u'0';
    char16_t digits[12];
    for (int k = 0; k < 12; ++k) {
        const qsizetype source = point - 12 + k;
        digits[k] = source >= 0 ? figures[source].unicode() : u'0';
    }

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

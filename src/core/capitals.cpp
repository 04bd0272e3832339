#include "capitals.h"

#include "error.h"
#include "numbertext.h"

#include <cmath>

namespace {

constexpr char16_t Zero = u'零';

QChar capitalDigit(QChar digit)
{
    return QChar(CapitalDigits[digit.unicode() - u'0']);
}

void collapseZeros(QString &text)
{
    text.replace(QStringLiteral("零零"), QStringLiteral("零"));
}

} // namespace

QString FourDigitsToCapitals(QStringView digits)
{
    Q_ASSERT(digits.size() == 4);
    static constexpr char16_t places[3] = {u'仟', u'佰', u'拾'};
    QString text;
    text.reserve(8);
    for (int k = 0; k < 3; ++k) {
        if (digits[k] == u'0') {
            text += QChar(Zero);
        } else {
            text += capitalDigit(digits[k]);
            text += QChar(places[k]);
        }
    }
    if (digits[3] != u'0')
        text += capitalDigit(digits[3]);

    // Two passes so that runs of three or four 零 collapse to one.
    collapseZeros(text);
    collapseZeros(text);
    if (text == QStringView(u"零"))
        return {};
    if (text.endsWith(QChar(Zero)))
        text.chop(1);
    return text;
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
    if (!std::isfinite(x) || x >= 1e12) {
        throw RangeError(QStringLiteral("金额 %1 超出大写金额的范围（最大 999999999999.99）")
                             .arg(amount.trimmed()));
    }

    const QString figures = NumberText::format(x, separator);
    const qsizetype point = figures.indexOf(separator);
    QString integer = point < 0 ? figures : figures.left(point);
    const QChar jiao = point >= 0 && point + 1 < figures.size() ? figures[point + 1] : QChar(u'0');
    const QChar fen = point >= 0 && point + 2 < figures.size() ? figures[point + 2] : QChar(u'0');
    integer = integer.rightJustified(12, u'0');
    const QStringView digits(integer);

    QString yi;
    if (digits.mid(0, 4) != u"0000")
        yi = FourDigitsToCapitals(digits.mid(0, 4)) + u'億';
    QString wan;
    if (digits.mid(4, 4) != u"0000")
        wan = FourDigitsToCapitals(digits.mid(4, 4)) + u'萬';
    else if (!yi.isEmpty())
        wan = QString(QChar(Zero));
    const QString units = FourDigitsToCapitals(digits.mid(8, 4));

    QString w = yi + wan + units + u'圆';
    collapseZeros(w);
    if (w.size() >= 2 && w[w.size() - 2] == Zero)
        w.remove(w.size() - 2, 1);

    if (jiao == u'0') {
        w += QChar(Zero);
    } else {
        w += capitalDigit(jiao);
        w += u'角';
    }
    if (fen != u'0') {
        w += capitalDigit(fen);
        w += u'分';
    }
    if (w.endsWith(QChar(Zero))) {
        w.chop(1);
        w += u'整';
    }
    if (w.size() >= 2 && w[0] == Zero && w[1] != u'圆')
        w.remove(0, 1);
    if (w.startsWith(u'圆'))
        w.prepend(QChar(Zero));
    return negative ? u'负' + w : w;
}

#include "report/displayformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

namespace report {

namespace {

// %[-][width][.precision]conversion; f fixed, n fixed with grouping, e exponent, g general,
// d whole number, m currency.
const QRegularExpression &patternSyntax()
{
    static const QRegularExpression syntax(
        QStringLiteral("^%(-?)(\\d*)(?:\\.(\\d+))?([fnegdmFNEGDM])$"));
    return syntax;
}

} // namespace

DisplayFormat::DisplayFormat(const QString &pattern)
    : m_pattern(pattern)
{
    if (pattern.isEmpty())
        return;
    const QRegularExpressionMatch match = patternSyntax().match(pattern);
    if (!match.hasMatch()) {
        m_valid = false;
        return;
    }
    const QChar conversion = match.captured(4).at(0).toLower();
    m_kind = conversion == u'm' ? Kind::Currency : Kind::Number;
    m_conversion = conversion.unicode();
    m_leftJustify = !match.captured(1).isEmpty();
    m_width = qMin(match.captured(2).toInt(), 255);
    const QString precision = match.captured(3);
    m_decimals = precision.isEmpty() ? (conversion == u'd' ? 0 : 2) : qMin(precision.toInt(), 15);
}

DisplayFormat DisplayFormat::number(int decimals)
{
    return DisplayFormat(QStringLiteral("%2.%1f").arg(decimals));
}

DisplayFormat DisplayFormat::currency(int decimals)
{
    return DisplayFormat(QStringLiteral("%2.%1m").arg(decimals));
}

QString DisplayFormat::format(const QVariant &value) const
{
    return format(value, QLocale());
}

QString DisplayFormat::format(const QVariant &value, const QLocale &locale) const
{
    double number = 0;
    if (m_kind == Kind::None || !m_valid || !numericValue(value, &number))
        return value.toString();

    const bool leftJustify = m_leftJustify;
    const int width = m_width;
    const QChar conversion(m_conversion);

    QString text;
    if (conversion == u'm') {
        text = locale.toCurrencyString(number, QString(), m_decimals);
    } else if (conversion == u'n') {
        QLocale grouping = QLocale::c();
        grouping.setNumberOptions(QLocale::DefaultNumberOptions);
        text = grouping.toString(number, 'f', m_decimals);
    } else if (conversion == u'd') {
        text = QString::number(qRound64(number));
    } else {
        const char form = conversion == u'e' ? 'e' : conversion == u'g' ? 'g' : 'f';
        // Always "." and never grouping, whatever the operator's locale.
        text = QString::number(number, form, m_decimals);
    }
    if (text.size() < width)
        text = leftJustify ? text.leftJustified(width) : text.rightJustified(width);
    return text;
}

bool numericValue(const QVariant &value, double *result)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        *result = value.toDouble();
        return true;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    double number = QLocale::c().toDouble(text, &ok);
    if (!ok)
        number = QLocale().toDouble(text, &ok);
    if (!ok || !qIsFinite(number))
        return false;
    *result = number;
    return true;
}

} // namespace report

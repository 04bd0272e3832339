#include "report/displayformat.h"

#include "core/celldisplayformat.h"
#include "core/numbertext.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>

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

bool isNumberType(const QVariant &value)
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
        return true;
    default:
        return false;
    }
}

QChar decimalSeparator(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return point.size() == 1 ? point.front() : QChar(u'.');
}

// "1234567.50" as "1,234,567.50".
QString grouped(const QString &fixed)
{
    const qsizetype digitsStart = fixed.startsWith(u'-') ? 1 : 0;
    qsizetype point = fixed.indexOf(u'.');
    if (point < 0)
        point = fixed.size();
    QString text = fixed;
    for (qsizetype at = point - 3; at > digitsStart; at -= 3)
        text.insert(at, u',');
    return text;
}

// A date pattern as QDate::toString takes it: no "%" conversion, and a day, month or year in it.
bool isDatePattern(const QString &pattern)
{
    return !pattern.startsWith(u'%')
        && (pattern.contains(QStringLiteral("yy")) || pattern.contains(u'M')
            || pattern.contains(u'd'));
}

QDate nearestCentury(QDate date, const QString &format)
{
    // Qt reads "yy" as 19yy; a receipt's date lies within a lifetime of today.
    if (!date.isValid() || format.contains(QStringLiteral("yyyy")))
        return date;
    const int thisYear = QDate::currentDate().year();
    while (date.year() < thisYear - 80)
        date = date.addYears(100);
    return date;
}

} // namespace

QDate dateValue(const QVariant &value, const QLocale &locale)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    QStringList formats{QStringLiteral("yyyy-MM-dd"),
                        locale.dateFormat(QLocale::ShortFormat),
                        locale.dateFormat(QLocale::LongFormat),
                        QLocale().dateFormat(QLocale::ShortFormat),
                        QLocale::c().dateFormat(QLocale::ShortFormat),
                        QLocale::c().dateFormat(QLocale::LongFormat),
                        QStringLiteral("yyyy/M/d"),
                        QStringLiteral("yyyy.M.d"),
                        QStringLiteral("yyyy年M月d日")};
    formats.removeDuplicates();
    for (const QString &format : std::as_const(formats)) {
        // Month names in the locale's language first, then in English (the C locale's).
        for (const QLocale &reading : {locale, QLocale::c()}) {
            const QDate date = nearestCentury(reading.toDate(text, format), format);
            if (date.isValid())
                return date;
        }
    }
    return {};
}

DisplayFormat::DisplayFormat(const QString &pattern)
    : m_pattern(pattern)
{
    if (pattern.isEmpty())
        return;
    if (isDatePattern(pattern)) {
        m_kind = Kind::Date;
        return;
    }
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

DisplayFormat DisplayFormat::chineseDate()
{
    return DisplayFormat(QStringLiteral("yyyy年M月d日"));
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
    if (m_kind == Kind::None || !m_valid) {
        // A number without a format prints as the grid shows it: NumberText's general form, so
        // 1000000 stays 1000000 (QVariant would give "1e+06").
        const int type = value.typeId();
        if (type == QMetaType::Double || type == QMetaType::Float)
            return NumberText::format(value.toDouble(), decimalSeparator(locale));
        return value.toString();
    }
    if (m_kind == Kind::Date) {
        const QDate date = dateValue(value, locale);
        return date.isValid() ? date.toString(m_pattern) : value.toString();
    }
    if (!numericValue(value, &number))
        return value.toString();
    if (number == 0)
        number = 0; // -0.0 prints without its sign

    const bool leftJustify = m_leftJustify;
    const int width = m_width;
    const QChar conversion(m_conversion);

    QString text;
    if (conversion == u'e' || conversion == u'g') {
        text = QString::number(number, char(conversion.unicode()), m_decimals);
    } else {
        // Fixed forms round half up on the value's 18 significant digits, as the grid and the
        // capitals do (4.995 prints 5.00), never wrap (a whole number beyond 64 bits prints all
        // its digits) and never print a minus for a value that rounds to zero.
        // The value goes through NumberText's 15 digits first, as the grid's cell text does, so
        // that the double 4.995 (just below 4.995 in binary) rounds like the text "4.995".
        const long double value = NumberText::parse(NumberText::format(number, u'.'), u'.');
        const int decimals = conversion == u'd' ? 0 : m_decimals;
        const QString fixed = CellDisplayFormat::fixed(value, decimals, u'.');
        if (conversion == u'm')
            text = locale.toCurrencyString(fixed.toDouble(), QString(), m_decimals);
        else if (conversion == u'n')
            text = grouped(fixed);
        else
            text = fixed;
    }
    if (text.size() < width)
        text = leftJustify ? text.leftJustified(width) : text.rightJustified(width);
    return text;
}

bool numericValue(const QVariant &value, double *result)
{
    if (isNumberType(value)) {
        *result = value.toDouble();
        return std::isfinite(*result);
    }
    // Texts are read as the grid reads them (NumberText), with "." or the locale's separator:
    // a text the grid shows as typed prints as typed too.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    long double number = 0;
    if (!NumberText::tryParse(text, &number, u'.')
        && !NumberText::tryParse(text, &number, NumberText::localeDecimalSeparator()))
        return false;
    if (!std::isfinite(double(number)))
        return false;
    *result = double(number);
    return true;
}

} // namespace report

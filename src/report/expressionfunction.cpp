/*
 * Evaluates the two functions a text expression may call on a field value. digit() turns an
 * amount, rounded to the fen, into one character per pre-printed box, and capitals() writes the
 * amount in financial capitals. check() validates the function name and its literal arguments, and
 * evaluate() runs it again before dispatching, so a bad call throws Error with check's message.
 * Both functions read the value through amountOf and reword its NumberFormatError for the
 * operator.
 */
#include "report/expressionfunction.h"

#include "core/capitals.h"
#include "core/error.h"
#include "core/numbertext.h"

#include <cmath>
#include <optional>

namespace report {

namespace {

// Function names as an expression spells them; check and evaluate compare against them exactly, so
// case matters.
const QString Digit = QStringLiteral("digit");
const QString Capitals = QStringLiteral("capitals");

// Decimal exponent of each place: 亿 is 10^8, 分 is 10^-2.
int placeExponent(const QString &place)
{
    // The index in places() gives the exponent: 亿 at index 0 is 8, 元 at 8 is 0, 分 at 10 is -2. 圆
    // is accepted as another name for the 元 place, and 99 is the sentinel that check and digit
    // test for an unknown place.
    const QStringList places = ExpressionFunction::places();
    const int index = places.indexOf(place.trimmed());
    if (index >= 0)
        return 8 - index;
    if (place.trimmed() == u"圆")
        return 0;
    return 99;
}

// The amount of a field value: numbers as they are, texts in the operator's or the "." notation;
// nothing for an empty value. Throws NumberFormatError for other texts.
std::optional<long double> amountOf(const QVariant &value)
{
    // An invalid or null QVariant is an empty field rather than an error, so callers print nothing
    // for it.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Through the 15-digit text form, so a double such as 1.005 counts as written.
        return NumberText::parse(NumberText::format(value.toDouble(), u'.'), u'.');
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    long double amount = 0;
    // The text is tried with NumberText's default separator first, then with "."; a text neither
    // of them reads is not an amount.
    if (NumberText::tryParse(text, &amount) || NumberText::tryParse(text, &amount, u'.'))
        return amount;
    throw NumberFormatError(text);
}

QString amountText(const QVariant &value)
{
    return value.toString().trimmed();
}

} // namespace

QStringList ExpressionFunction::places()
{
    return {QStringLiteral("亿"), QStringLiteral("千万"), QStringLiteral("百万"),
            QStringLiteral("十万"), QStringLiteral("万"), QStringLiteral("千"),
            QStringLiteral("百"), QStringLiteral("十"), QStringLiteral("元"),
            QStringLiteral("角"), QStringLiteral("分")};
}

QString ExpressionFunction::check(const QString &name, const QStringList &arguments)
{
    if (name == Digit) {
        // The field itself is not among the arguments, so digit takes one or two literals: the
        // place and an optional symbol.
        if (arguments.isEmpty() || arguments.size() > 2)
            return QStringLiteral("函数 digit 需要写成 digit(数据集.\"字段\", \"位\") 或 "
                                  "digit(数据集.\"字段\", \"位\", \"￥\")。");
        // Only the place is checked; any symbol text is accepted.
        if (placeExponent(arguments.first()) == 99)
            return QStringLiteral("函数 digit 的位 “%1” 无法识别，可用的位有：%2。")
                .arg(arguments.first(), places().join(u' '));
        return {};
    }
    if (name == Capitals) {
        if (!arguments.isEmpty())
            return QStringLiteral("函数 capitals 只需要一个字段，请写成 capitals(数据集.\"字段\")。");
        return {};
    }
    return QStringLiteral("不认识的函数 “%1”，可用的函数有 digit 和 capitals。").arg(name);
}

QString ExpressionFunction::evaluate(const QString &name, const QStringList &arguments,
                                     const QVariant &value)
{
    // The arguments are checked again here, so a call that reaches evaluate with bad arguments
    // throws instead of printing a wrong box.
    const QString problem = check(name, arguments);
    if (!problem.isEmpty())
        throw Error(problem);
    if (name == Capitals)
        return capitals(value);
    // A missing symbol comes through QStringList::value as an empty string, which leaves the box
    // before the first digit blank.
    return digit(value, arguments.value(0), arguments.value(1));
}

QString ExpressionFunction::digit(const QVariant &amount, const QString &place,
                                  const QString &symbol)
{
    const int exponent = placeExponent(place);
    if (exponent == 99)
        throw Error(check(Digit, {place}));
    std::optional<long double> value;
    try {
        value = amountOf(amount);
    } catch (const NumberFormatError &) {
        throw Error(QStringLiteral("“%1” 不是金额，数字框只能填写数字金额。").arg(amountText(amount)));
    }
    if (!value)
        return {};
    const bool negative = *value < 0;
    // Adding half a fen before cutting to two decimals rounds half away from zero, as the
    // capitals do, so boxes and capitals never disagree.
    const long double rounded = std::fabs(*value) + 0.005L;
    // Nine digits before the point (亿 down to 元) fill every box; an amount of 1e9 or more would
    // need a tenth box, and a non-finite value cannot be cut into digits.
    if (!std::isfinite(double(rounded)) || rounded >= 1e9L)
        throw Error(QStringLiteral("金额 %1 超过亿位，数字框放不下；请检查金额或增加数字框。")
                        .arg(amountText(amount)));
    // The cast truncates, which completes the rounding: 1234.567 becomes 1234.572 and then 123457
    // fen.
    const qint64 fen = qint64(rounded * 100.0L);
    // Padding to three digits means 元, 角 and 分 always have a digit: 5 fen gives "005". highest is
    // the exponent of figures[0]. For 123457 fen it is 3, so 千 reads figures[0] '1', 元 reads
    // figures[3] '4' and 分 reads figures[5] '7'.
    const QString figures = QString::number(fen).rightJustified(3, u'0'); // at least "0.00"
    const int highest = int(figures.size()) - 3; // exponent of the first digit, 元 at least
    if (exponent <= highest)
        return QString(figures[highest - exponent]);
    // The box just above the first digit (万 for 1234.57) takes the symbol. A minus goes with it
    // only when the rounded amount is not zero, so -0.001 prints no sign.
    if (exponent == highest + 1)
        return negative && fen != 0 ? u'-' + symbol : symbol;
    // Places further up stay blank.
    return {};
}

QString ExpressionFunction::capitals(const QVariant &amount)
{
    std::optional<long double> value;
    try {
        value = amountOf(amount);
    } catch (const NumberFormatError &) {
        throw Error(QStringLiteral("“%1” 不是金额，无法写成大写金额。").arg(amountText(amount)));
    }
    if (!value)
        return {};
    // AmountToCapitals receives NumberText's text form of the parsed amount rather than the field
    // value.
    return AmountToCapitals(NumberText::format(*value));
}

} // namespace report

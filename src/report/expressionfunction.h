#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// The functions a text expression may call on a field: digit(...) puts one digit of an amount into
// its own pre-printed box, capitals(...) writes the amount in Chinese financial capitals.
// Arguments after the field are quoted literals, so they are checked once when the template is
// read; the field's value is known only per row.
class ExpressionFunction
{
public:
    // The places digit() knows, from the highest: 亿 千万 百万 十万 万 千 百 十 元 角 分.
    static QStringList places();

    // Why name(field, arguments...) cannot be evaluated, or empty when it can. The arguments are
    // the literals after the field, unquoted.
    static QString check(const QString &name, const QStringList &arguments);

    // The function's text for a field value; throws Error (with a message for the operator) for
    // a value that is no number or an amount the function cannot express. An empty value gives
    // an empty text.
    static QString evaluate(const QString &name, const QStringList &arguments, const QVariant &value);

    // The digit of amount at place (rounded to the fen, half away from zero). The place just
    // before the first digit holds symbol (with "-" in front for a negative amount), the places
    // before it are empty; 元, 角 and 分 always hold a digit.
    static QString digit(const QVariant &amount, const QString &place, const QString &symbol);

    // The amount in capitals, e.g. 壹万贰仟叁佰肆拾伍圆陆角柒分.
    static QString capitals(const QVariant &amount);
};

} // namespace report

/*
 * Splits a text object's string into literal runs, field references written [dataset."field"], and
 * function calls written [name(dataset."field", "arg", ...)]. parse walks the text once and finds
 * each bracketed part. It tries that part first as a field reference and then as a call. A part it
 * cannot read is recorded as an error message and kept in the literal text exactly as written.
 * Literal characters gather into one segment that is flushed only before a field or call and at
 * the end, so two literal segments never sit side by side.
 */
#include "report/textexpression.h"

#include "report/expressionfunction.h"

namespace report {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Parses `dataset."field"` (blanks allowed around the parts); false when it is anything else.
bool parseFieldReference(const QString &inner, QString *dataset, QString *field)
{
    // For example, ` sales . "total" ` gives dataset "sales" and field "total". The dataset needs
    // at least one letter, digit or underscore. The closing quote must be the last character, so
    // `a."b"c` fails, and `a.""` fails because the field is empty.
    const QString body = inner.trimmed();
    int pos = 0;
    while (pos < body.size() && isNameChar(body[pos]))
        ++pos;
    if (pos == 0)
        return false;
    *dataset = body.left(pos);
    while (pos < body.size() && body[pos].isSpace())
        ++pos;
    if (pos >= body.size() || body[pos] != u'.')
        return false;
    ++pos;
    while (pos < body.size() && body[pos].isSpace())
        ++pos;
    if (pos >= body.size() || body[pos] != u'"')
        return false;
    const int closing = body.indexOf(u'"', pos + 1);
    if (closing < 0 || closing != body.size() - 1)
        return false;
    *field = body.mid(pos + 1, closing - pos - 1);
    return !field->isEmpty();
}

// Splits the text between a call's parentheses at the commas outside quotes.
QStringList splitArguments(const QString &text)
{
    // Quote characters toggle the flag and stay in the parts, and commas inside quotes do not
    // split. So `d."f", "a,b"` gives `d."f"` and `"a,b"`. Empty text still yields one empty part,
    // so the result is never empty.
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u',' && !quoted) {
            parts.append(current.trimmed());
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current.trimmed());
    return parts;
}

enum class CallResult { NotACall, Call, BadCall };

// Parses `name(dataset."field", "literal", ...)`. A name followed by "(" is taken as a call;
// anything wrong inside it gives BadCall with the reason in *problem.
CallResult parseFunctionCall(const QString &inner, TextExpression::Segment *segment, QString *problem)
{
    const QString body = inner.trimmed();
    int pos = 0;
    while (pos < body.size() && isNameChar(body[pos]))
        ++pos;
    const QString name = body.left(pos);
    while (pos < body.size() && body[pos].isSpace())
        ++pos;
    // Without a name followed by "(", the part is NotACall, and parse reports it as unrecognised.
    if (name.isEmpty() || pos >= body.size() || body[pos] != u'(')
        return CallResult::NotACall;
    if (!body.endsWith(u')')) {
        *problem = QStringLiteral("函数 %1 缺少右括号 “)”。").arg(name);
        return CallResult::BadCall;
    }
    // Takes the text between "(" and the final ")". For body `f(d."x")` of size 8 with pos 1,
    // mid(2, 5) gives `d."x"`.
    const QStringList parts = splitArguments(body.mid(pos + 1, body.size() - pos - 2));
    if (!parseFieldReference(parts.first(), &segment->dataset, &segment->field)) {
        *problem = QStringLiteral("函数 %1 的第一个参数应是字段，如 %1(frxDBDataset1.\"小写金额\")。")
                       .arg(name);
        return CallResult::BadCall;
    }
    QStringList arguments;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // Each further argument must be a quoted literal. Only the outer quotes are stripped;
        // nothing inside is unescaped.
        if (part.size() < 2 || !part.startsWith(u'"') || !part.endsWith(u'"')) {
            *problem = QStringLiteral("函数 %1 的参数 %2 应写在双引号中，如 \"万\"。").arg(name, part);
            return CallResult::BadCall;
        }
        arguments.append(part.mid(1, part.size() - 2));
    }
    // The name is stored lowercased. ExpressionFunction::check then judges the name and its
    // arguments, and an empty problem text means the call is accepted.
    segment->function = name.toLower();
    segment->arguments = arguments;
    *problem = ExpressionFunction::check(segment->function, arguments);
    return problem->isEmpty() ? CallResult::Call : CallResult::BadCall;
}

} // namespace

TextExpression TextExpression::parse(const QString &text)
{
    TextExpression result;
    QString literal;
    // Appends the collected literal as one segment, if there is any, and clears it for the next
    // run.
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            result.m_segments.append({false, literal, {}, {}, {}, {}});
            literal.clear();
        }
    };

    int pos = 0;
    while (pos < text.size()) {
        if (text[pos] != u'[') {
            literal.append(text[pos++]);
            continue;
        }
        // Find the closing bracket, skipping over a quoted field name that may hold one.
        int end = pos + 1;
        bool quoted = false;
        while (end < text.size() && (quoted || text[end] != u']')) {
            if (text[end] == u'"')
                quoted = !quoted;
            ++end;
        }
        // Without a closing bracket, the rest of the text becomes literal and parsing stops.
        if (end >= text.size()) {
            result.m_errors.append(
                QStringLiteral("表达式 “%1” 缺少右方括号 “]”，请写成 [数据集.\"字段\"]。")
                    .arg(text.mid(pos)));
            literal.append(text.mid(pos));
            break;
        }
        const QString written = text.mid(pos, end - pos + 1);
        QString dataset;
        QString field;
        // A field reference is tried before a call, so a part that reads as a field is never
        // judged as a call.
        if (parseFieldReference(text.mid(pos + 1, end - pos - 1), &dataset, &field)) {
            flushLiteral();
            result.m_segments.append({true, written, dataset, field, {}, {}});
            pos = end + 1;
            continue;
        }
        Segment call{false, written, {}, {}, {}, {}};
        QString problem;
        const CallResult callResult = parseFunctionCall(text.mid(pos + 1, end - pos - 1), &call,
                                                        &problem);
        if (callResult == CallResult::Call) {
            flushLiteral();
            result.m_segments.append(call);
        } else if (callResult == CallResult::BadCall) {
            result.m_errors.append(QStringLiteral("表达式 “%1”：%2").arg(written, problem));
            // Bad parts stay in the literal text, so they print as the user wrote them.
            literal.append(written);
        } else {
            result.m_errors.append(
                QStringLiteral("无法识别表达式 “%1”，请写成 [数据集.\"字段\"]。").arg(written));
            literal.append(written);
        }
        pos = end + 1;
    }
    flushLiteral();
    return result;
}

// True as soon as one field or function segment exists. Text made only of literals or unreadable
// expressions gives false.
bool TextExpression::hasFields() const
{
    for (const Segment &segment : m_segments) {
        if (segment.isField || segment.isFunction())
            return true;
    }
    return false;
}

} // namespace report

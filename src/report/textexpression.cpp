#include "report/textexpression.h"

namespace report {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Parses `dataset."field"` (blanks allowed around the parts); false when it is anything else.
bool parseFieldReference(const QString &inner, QString *dataset, QString *field)
{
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

} // namespace

TextExpression TextExpression::parse(const QString &text)
{
    TextExpression result;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            result.m_segments.append({false, literal, {}, {}});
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
        if (parseFieldReference(text.mid(pos + 1, end - pos - 1), &dataset, &field)) {
            flushLiteral();
            result.m_segments.append({true, written, dataset, field});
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

bool TextExpression::hasFields() const
{
    for (const Segment &segment : m_segments) {
        if (segment.isField)
            return true;
    }
    return false;
}

} // namespace report

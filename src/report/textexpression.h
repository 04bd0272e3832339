#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// A text object's text split into literal pieces, [dataset."field"] references and function calls
// on a field such as [digit(dataset."field", "万", "￥")] (see ExpressionFunction). Parsing never
// throws: problems are collected in errors() and the offending piece is kept as literal text.
class TextExpression
{
public:
    struct Segment
    {
        bool isField = false;
        QString text;    // literal text, or the expression as written for a field
        QString dataset; // field references only
        QString field;
        // Function calls: isField is false, function is the name in lower case, dataset and
        // field name the field it reads, arguments are the unquoted literals after the field.
        QString function;
        QStringList arguments;

        bool isFunction() const { return !function.isEmpty(); }

        friend bool operator==(const Segment &, const Segment &) = default;
    };

    static TextExpression parse(const QString &text);

    const QList<Segment> &segments() const { return m_segments; }
    const QStringList &errors() const { return m_errors; }
    bool hasFields() const;

private:
    QList<Segment> m_segments;
    QStringList m_errors;
};

} // namespace report

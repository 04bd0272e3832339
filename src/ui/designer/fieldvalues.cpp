/*
 * Captures the first row of a dataset as a field-to-value map and resolves template text against
 * it for the designer's data preview. fromDataset opens the dataset only when it was closed and
 * closes it again afterwards; resolve parses the text into segments and fills in those naming this
 * dataset.
 */
#include "fieldvalues.h"

#include "core/error.h"
#include "report/dataset.h"
#include "report/displayformat.h"
#include "report/expressionfunction.h"
#include "report/textexpression.h"

#include <QLocale>

namespace designer {

FieldValues FieldValues::fromDataset(report::Dataset &dataset)
{
    FieldValues values;
    values.m_dataset = dataset.name();
    const bool wasOpen = dataset.isOpen();
    if (!wasOpen)
        dataset.open();
    const QStringList fields = dataset.fieldNames();
    if (dataset.rowCount() > 0) {
        // Keys are lower-cased so resolve matches fields in any case; with no rows the map stays
        // empty and every field shows as written.
        for (int i = 0; i < fields.size(); ++i)
            values.m_values.insert(fields[i].toLower(), dataset.value(0, i));
    }
    if (!wasOpen)
        dataset.close();
    return values;
}

QString FieldValues::resolve(const QString &text, const report::DisplayFormat &format) const
{
    const report::TextExpression expression = report::TextExpression::parse(text);
    QString result;
    for (const report::TextExpression::Segment &segment : expression.segments()) {
        const auto it = m_values.constFind(segment.field.toLower());
        // A segment counts only when its dataset name matches ignoring case and the field has a
        // value, so fields of other datasets keep their text.
        const bool known = segment.dataset.compare(m_dataset, Qt::CaseInsensitive) == 0
            && it != m_values.constEnd();
        if (segment.isField && known) {
            // Without a display format the raw value's string is used; otherwise the format
            // renders it in the default locale.
            result += format.isNone() ? it->toString() : format.format(*it, QLocale());
        } else if (segment.isFunction() && known) {
            try {
                // A function gets the field's value; when it throws, the segment's own text stays.
                result += report::ExpressionFunction::evaluate(segment.function, segment.arguments, *it);
            } catch (const Error &) {
                result += segment.text; // the preview lists the error
            }
        } else {
            // Literal text and unknown fields pass through unchanged.
            result += segment.text;
        }
    }
    return result;
}

} // namespace designer

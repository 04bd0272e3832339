/*
 * Writes form rules to the single-attribute text form and reads them back. rulesText joins "h|v
 * position from to" entries with "; ", using the vocabulary's numberText for each number, and
 * parseRules reverses this.
 */
#include "report/formruletext.h"

#include "report/templatevocabulary.h"

#include <cmath>

namespace report::vocabulary {

QString rulesText(const QList<FormRule> &rules)
{
    QStringList parts;
    for (const FormRule &rule : rules)
        parts.append(QStringList{rule.orientation == Qt::Horizontal ? u"h"_qs : u"v"_qs,
                                 numberText(rule.position), numberText(rule.from),
                                 numberText(rule.to)}
                         .join(u' '));
    return parts.join(u"; ");
}

std::optional<QList<FormRule>> parseRules(QStringView text)
{
    QList<FormRule> rules;
    // Empty parts are skipped, so an empty attribute reads as an empty list, not as a failure.
    for (QStringView part : text.split(u';', Qt::SkipEmptyParts)) {
        const QList<QStringView> words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
        // A single malformed entry rejects the whole attribute rather than keeping the rules read
        // so far.
        if (words.size() != 4 || (words[0] != u"h" && words[0] != u"v"))
            return std::nullopt;
        FormRule rule;
        rule.orientation = words[0] == u"h" ? Qt::Horizontal : Qt::Vertical;
        double *fields[] = {&rule.position, &rule.from, &rule.to};
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            *fields[i] = words[i + 1].toDouble(&ok);
            // Besides unreadable text, a number that is not finite or lies beyond a million
            // millimetres also fails the whole parse.
            if (!ok || !std::isfinite(*fields[i]) || std::abs(*fields[i]) > 1e6)
                return std::nullopt;
        }
        rules.append(rule);
    }
    return rules;
}

} // namespace report::vocabulary

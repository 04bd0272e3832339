#pragma once

#include "report/pagebackground.h"

#include <QStringView>

#include <optional>

// The form's rules as the template file writes them in one attribute: "h 20 10 200; v 10 20 80"
// is a horizontal rule at y = 20 from x = 10 to 200 and a vertical one at x = 10 from y = 20 to
// 80 (mm). An attribute rather than child elements: a program that does not know it ignores it.
namespace report::vocabulary {

QString rulesText(const QList<FormRule> &rules);
std::optional<QList<FormRule>> parseRules(QStringView text);

} // namespace report::vocabulary

/*
 * Finds the boxes a form's ruled lines enclose and snaps edges onto those lines. The constructor
 * orders each rule's span so that from ≤ to; snap and boxAt rely on this through spans, which
 * widens every span by SpanSlack. snap picks the rule nearest to any of several candidate edges,
 * boxAt finds the nearest rule on each side of a point, and fitInside shrinks a box by a padding.
 */
#include "form/formboxes.h"

#include <cmath>
#include <limits>

namespace report {

namespace {

bool spans(const FormRule &rule, double from, double to)
{
    // Two ranges overlap when each starts no later than the other ends. The slack lets a rule that
    // stops just short still count; boxAt passes a single point as the range.
    return rule.from - FormBoxes::SpanSlack <= to && from <= rule.to + FormBoxes::SpanSlack;
}

} // namespace

FormBoxes::FormBoxes(QList<FormRule> rules)
    : m_rules(std::move(rules))
{
    for (FormRule &rule : m_rules) {
        if (rule.from > rule.to)
            std::swap(rule.from, rule.to);
    }
}

std::optional<FormBoxes::Snap> FormBoxes::snap(Qt::Orientation orientation,
                                               const QList<double> &edges, double spanFrom,
                                               double spanTo, double distance) const
{
    if (spanFrom > spanTo)
        std::swap(spanFrom, spanTo);
    std::optional<Snap> best;
    for (const FormRule &rule : m_rules) {
        if (rule.orientation != orientation || !spans(rule, spanFrom, spanTo))
            continue;
        for (int i = 0; i < edges.size(); ++i) {
            // The amount to add to edge i to put it on the rule.
            const double offset = rule.position - edges[i];
            if (std::abs(offset) > distance)
                continue;
            // Only an offset smaller by more than 1e-9 replaces the best, so on a tie the first
            // rule in list order, and the first edge, wins.
            if (!best || std::abs(offset) < std::abs(best->offset) - 1e-9)
                best = Snap{i, offset, rule};
        }
    }
    return best;
}

std::optional<QRectF> FormBoxes::boxAt(const QPointF &point) const
{
    constexpr double None = std::numeric_limits<double>::infinity();
    // Infinity stands for a side with no rule found yet.
    double top = -None, bottom = None, left = -None, right = None;
    for (const FormRule &rule : m_rules) {
        if (rule.orientation == Qt::Horizontal) {
            if (!spans(rule, point.x(), point.x()))
                continue;
            // A rule lying exactly at the point counts as the top (or, below, the left) side.
            if (rule.position <= point.y())
                top = std::max(top, rule.position);
            else
                bottom = std::min(bottom, rule.position);
        } else {
            if (!spans(rule, point.y(), point.y()))
                continue;
            if (rule.position <= point.x())
                left = std::max(left, rule.position);
            else
                right = std::min(right, rule.position);
        }
    }
    // A point with any side unbounded lies in no box.
    if (std::isinf(top) || std::isinf(bottom) || std::isinf(left) || std::isinf(right))
        return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF FormBoxes::fitInside(const QRectF &box, double padding)
{
    const QRectF r = box.normalized();
    // Padding is capped at half the size, so a small box collapses to its centre line instead of
    // turning inside out; e.g. 3 mm wide with a padding of 2 gives a width of 0.
    const double dx = std::min(padding, r.width() / 2);
    const double dy = std::min(padding, r.height() / 2);
    return r.adjusted(dx, dy, -dx, -dy);
}

} // namespace report

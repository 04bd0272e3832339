#pragma once

#include "report/pagebackground.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace report {

// The boxes of a pre-printed form, seen through the straight rules found in its scan (page mm):
// which rule an edge near it should snap to, which box a point lies in, and where a text goes to
// sit inside a box.
class FormBoxes
{
public:
    // Space left between a fitted text and the box's rules: clear of the printed stroke and of a
    // little paper feed play.
    static constexpr double DefaultPadding = 0.8; // mm
    // How far past its found ends a rule still counts: scans lose a little at the corners.
    static constexpr double SpanSlack = 1.0; // mm

    explicit FormBoxes(QList<FormRule> rules = {});

    const QList<FormRule> &rules() const { return m_rules; }
    bool isEmpty() const { return m_rules.isEmpty(); }

    // The rule of the given orientation nearest to one of `edges` (x of vertical edges or y of
    // horizontal ones) within `distance`, among the rules whose extent meets [spanFrom, spanTo]
    // (the edge's extent across). Ties keep the earlier edge.
    struct Snap
    {
        int edge = -1;         // index into edges
        double offset = 0;     // rule position - edge
        FormRule rule;
    };
    std::optional<Snap> snap(Qt::Orientation orientation, const QList<double> &edges,
                             double spanFrom, double spanTo, double distance) const;

    // The box that holds point: the nearest rule on each side whose extent passes the point.
    // Empty when a side is open.
    std::optional<QRectF> boxAt(const QPointF &point) const;

    // A text's geometry inside a box: the box less padding on every side, or its centre line
    // when the box is too small for the padding.
    static QRectF fitInside(const QRectF &box, double padding = DefaultPadding);

private:
    QList<FormRule> m_rules;
};

} // namespace report

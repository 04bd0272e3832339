/*
 * Resizes one report object while one of its handles is dragged. The constructor records the
 * object's band, its starting geometry and a drag id. Each move rebuilds the geometry from that
 * start plus the total pointer offset. resized snaps each moving edge to a nearby form rule, or
 * else to the grid, hands the rules it used to the scene as guides, and stops boxes from turning
 * over. Every move of one drag reaches the document under the same drag id.
 */
#include "resizegesture.h"

#include "designdocument.h"
#include "designlayout.h"
#include "designscene.h"

#include "report/report.h"

#include <algorithm>

namespace designer {

// Every move works from this starting geometry, so rounding from earlier moves never builds up
// during a drag.
ResizeGesture::ResizeGesture(DesignScene &scene, const QPointF &pressPos, int objectId, int handle)
    : DesignGesture(scene, pressPos)
    , m_objectId(objectId)
    , m_handle(handle)
    , m_bandId(scene.document()->report().bandOfObject(objectId))
    , m_dragId(scene.document()->newDragId())
    , m_start(scene.document()->report().object(objectId)->geometry)
{
}

void ResizeGesture::move(const QPointF &pos)
{
    DesignDocument *document = m_scene.document();
    const report::ReportObject *object = document->report().object(m_objectId);
    if (!object)
        return;
    // The offset is measured from the press point, not from the previous move. A line object skips
    // the zero-size clamp below.
    const QRectF g = resized(pos - m_pressPos, object->type == report::ObjectType::Line,
                             m_scene.bandOrigin(m_bandId));
    document->changeGeometries({{m_objectId, g}}, m_dragId, tr("改变对象大小"));
}

QRectF ResizeGesture::resized(const QPointF &delta, bool isLine, const QPointF &bandOrigin) const
{
    DesignScene &scene = m_scene;
    const QRectF &start = m_start;
    const int handle = m_handle;
    double left = start.left();
    double top = start.top();
    double right = start.left() + start.width();
    double bottom = start.top() + start.height();
    const double step = scene.snapStep();
    // Handles run clockwise from 0 at the top-left: 1 top, 2 top-right, 3 right, 4 bottom-right, 5
    // bottom, 6 bottom-left, 7 left. A side handle moves one edge and a corner moves two.
    const bool moveLeft = handle == 0 || handle == 6 || handle == 7;
    const bool moveRight = handle == 2 || handle == 3 || handle == 4;
    const bool moveTop = handle == 0 || handle == 1 || handle == 2;
    const bool moveBottom = handle == 4 || handle == 5 || handle == 6;
    // A moving edge near one of the form's rules sits on it; otherwise on the grid. Edges are
    // band coordinates, the rules page ones.
    const report::FormBoxes boxes = scene.snapEnabled() ? scene.formBoxes() : report::FormBoxes();
    const double reach = scene.ruleSnapDistance();
    QList<QLineF> guides;
    // Snaps one edge. The edge and the span it covers are shifted by the band origin into page
    // coordinates before the rules are asked. With no hit, the edge goes to the grid step. With a
    // hit, the edge takes the rule's position back in band coordinates and the rule joins the
    // guides.
    const auto place = [&](double edge, Qt::Orientation rules, double spanFrom, double spanTo) {
        const bool vertical = rules == Qt::Vertical;
        const double along = vertical ? bandOrigin.x() : bandOrigin.y();
        const double across = vertical ? bandOrigin.y() : bandOrigin.x();
        const auto hit = boxes.snap(rules, {edge + along}, std::min(spanFrom, spanTo) + across,
                                    std::max(spanFrom, spanTo) + across, reach);
        if (!hit)
            return DesignLayout::snap(edge, step);
        const report::FormRule &rule = hit->rule;
        guides.append(vertical ? QLineF(rule.position, rule.from, rule.position, rule.to)
                               : QLineF(rule.from, rule.position, rule.to, rule.position));
        return DesignLayout::roundMm(rule.position - along);
    };
    // Vertical edges are tested over the starting top and bottom. Horizontal edges are tested over
    // left and right after those have moved, so a corner handle checks its new width against the
    // rules.
    const double startTop = top;
    const double startBottom = bottom;
    if (moveLeft)
        left = place(left + delta.x(), Qt::Vertical, startTop, startBottom);
    if (moveRight)
        right = place(right + delta.x(), Qt::Vertical, startTop, startBottom);
    if (moveTop)
        top = place(top + delta.y(), Qt::Horizontal, left, right);
    if (moveBottom)
        bottom = place(bottom + delta.y(), Qt::Horizontal, left, right);
    // Guides are handed over on every call, also when the list is empty.
    scene.setGuides(guides);
    if (!isLine) {
        // A box dragged over its opposite edge stops at zero size rather than turning over.
        if (moveLeft)
            left = std::min(left, right);
        if (moveRight)
            right = std::max(right, left);
        if (moveTop)
            top = std::min(top, bottom);
        if (moveBottom)
            bottom = std::max(bottom, top);
    }
    // A line whose ends have crossed keeps a negative width or height here.
    return QRectF(left, top, DesignLayout::roundMm(right - left), DesignLayout::roundMm(bottom - top));
}

} // namespace designer

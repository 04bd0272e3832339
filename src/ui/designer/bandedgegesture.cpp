/*
 * Turns vertical mouse movement during an edge drag into a new band height. The constructor
 * records the band's height at press time and a drag id taken from the document. Each move works
 * from the total offset since the press rather than from the last step, so rounding never
 * accumulates. The height is snapped to a form rule or the grid, and then handed to
 * DesignDocument::resizeBand tagged with the drag id.
 */
#include "bandedgegesture.h"

#include "designdocument.h"
#include "designlayout.h"
#include "designscene.h"

#include "report/report.h"

#include <algorithm>

namespace designer {

BandEdgeGesture::BandEdgeGesture(DesignScene &scene, const QPointF &pressPos, int bandId)
    : DesignGesture(scene, pressPos)
    , m_bandId(bandId)
    , m_dragId(scene.document()->newDragId())
    , m_startHeight(scene.document()->report().band(bandId)->height)
{
}

void BandEdgeGesture::move(const QPointF &pos)
{
    const report::Page *page = m_scene.page();
    if (!page)
        return;
    const int index = page->indexOfBand(m_bandId);
    const double sign = DesignLayout::heightSign(*page, index);
    // The sign turns the offset around for a page footer, whose top edge is dragged. With sign -1,
    // a 5 mm drag downwards turns 20 mm into 15 mm.
    const double height = snapped(index, m_startHeight + sign * (pos - m_pressPos).y());
    // A long drag past the fixed edge would give a negative height. resizeBand also caps the
    // height at the room the page leaves.
    m_scene.document()->resizeBand(m_bandId, std::max(0.0, height), m_dragId);
}

double BandEdgeGesture::snapped(int bandIndex, double height) const
{
    const report::Page *page = m_scene.page();
    const QRectF strip = DesignLayout::bandRect(*page, bandIndex);
    const double sign = DesignLayout::heightSign(*page, bandIndex);
    // A band's top stays while its bottom drags; a page footer's bottom stays on the margin.
    const double fixedEdge = sign > 0 ? strip.top() : strip.bottom();
    // The page position the dragged edge would have at this height, which is what the rules are
    // compared against.
    const double edge = fixedEdge + sign * height;
    QList<QLineF> guides;
    // Grid rounding happens whether or not snapping is on. The flag only decides whether form
    // rules are tried.
    double result = DesignLayout::snap(height, m_scene.snapStep());
    if (m_scene.snapEnabled()) {
        if (const auto hit = m_scene.formBoxes().snap(Qt::Horizontal, {edge}, strip.left(), strip.right(),
                                                      m_scene.ruleSnapDistance())) {
            // Measures from the fixed edge to the rule to turn the rule back into a height. For
            // example, a top at 40 and a rule at 62.5 give 22.5.
            result = DesignLayout::roundMm(sign * (hit->rule.position - fixedEdge));
            guides.append(QLineF(hit->rule.from, hit->rule.position, hit->rule.to, hit->rule.position));
        }
    }
    // Guides are set on every move, so an empty list clears a guide left by the previous step when
    // no rule is hit.
    m_scene.setGuides(guides);
    return result;
}

} // namespace designer

/*
 * Places each band's strip and its label in the design view's page coordinates, in mm. Strips come
 * from report::BandPlacement::firstPage and are recomputed on every call, since nothing here keeps
 * state. Label lanes are chosen by sorting the strips by their top and giving each one the lowest
 * lane whose last label has already ended. labelRect uses that lane to place the label left of x =
 * 0. gripY and heightSign pick the edge that drags a band's height, and roundMm and snap hold
 * lengths to 0.01 mm.
 */
#include "designlayout.h"

#include "report/bandplacement.h"
#include "report/page.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace designer {

namespace {

// Tolerance for the lane test: a strip whose top lies within 1e-6 mm of the bottom of a lane's
// last label can still use that lane.
constexpr double Overlap = 1e-6; // mm; bands that only touch do not overlap

} // namespace

QRectF DesignLayout::bandRect(const report::Page &page, int bandIndex)
{
    // An index out of range gives a zero-height strip at the top-left of the printable area, so
    // callers get a harmless rectangle instead of an out-of-bounds read.
    if (bandIndex < 0 || bandIndex >= page.bands.size())
        return QRectF(page.printableRect().left(), page.printableRect().top(),
                      page.printableRect().width(), 0.0);
    return report::BandPlacement::firstPage(page).at(bandIndex);
}

int DesignLayout::bandAt(const report::Page &page, double y, int preferredIndex)
{
    const QList<QRectF> rects = report::BandPlacement::firstPage(page);
    // The half-open test [top, bottom) lets a y value on a shared edge belong to the lower strip
    // only. The preferred strip is checked first, so it wins where strips overlap.
    if (preferredIndex >= 0 && preferredIndex < rects.size() && y >= rects[preferredIndex].top()
        && y < rects[preferredIndex].bottom())
        return preferredIndex;
    for (int i = 0; i < rects.size(); ++i) {
        if (y >= rects[i].top() && y < rects[i].bottom())
            return i;
    }
    return -1;
}

QList<int> DesignLayout::labelLanes(const report::Page &page)
{
    const QList<QRectF> rects = report::BandPlacement::firstPage(page);
    QList<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps template order among strips with equal tops, so the earlier band takes
    // the lower lane.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rects[a].top() < rects[b].top(); });
    QList<int> lanes(rects.size(), 0);
    QList<double> laneBottoms; // the lowest label so far in each lane
    for (int i : order) {
        int lane = 0;
        // First fit over the lanes. With strips A 10–50, B 40–60 and C 55–70: A goes to lane 0
        // (bottom 50). B tops at 40 < 50, so it opens lane 1. C tops at 55 ≥ 50, so it goes back
        // to lane 0.
        while (lane < laneBottoms.size() && laneBottoms[lane] > rects[i].top() + Overlap)
            ++lane;
        if (lane == laneBottoms.size())
            laneBottoms.append(0.0);
        laneBottoms[lane] = rects[i].bottom();
        lanes[i] = lane;
    }
    return lanes;
}

int DesignLayout::laneCount(const report::Page &page)
{
    const QList<int> lanes = labelLanes(page);
    // A page with no bands still reserves one lane, so the scene keeps a label column.
    return lanes.isEmpty() ? 1 : *std::max_element(lanes.begin(), lanes.end()) + 1;
}

QRectF DesignLayout::labelRect(const report::Page &page, int bandIndex)
{
    const QRectF strip = bandRect(page, bandIndex);
    const int lane = labelLanes(page).value(bandIndex, 0);
    // Lane 0 spans x −31 to −2 and lane 1 spans −61 to −32. This leaves a 1 mm gap between lanes
    // and 2 mm before the paper.
    return QRectF(-(lane + 1) * LabelWidth - 1.0, strip.top(), LabelWidth - 1.0, strip.height());
}

int DesignLayout::labelAt(const report::Page &page, const QPointF &point)
{
    for (int i = 0; i < page.bands.size(); ++i) {
        const QRectF label = labelRect(page, i);
        // The hit area reaches 1 mm past the drawn right edge, so the gap before the next lane
        // still picks this label.
        if (point.x() >= label.left() && point.x() < label.right() + 1.0
            && point.y() >= label.top() && point.y() < label.bottom())
            return i;
    }
    return -1;
}

double DesignLayout::gripY(const report::Page &page, int bandIndex)
{
    const QRectF strip = bandRect(page, bandIndex);
    return heightSign(page, bandIndex) < 0 ? strip.top() : strip.bottom();
}

double DesignLayout::heightSign(const report::Page &page, int bandIndex)
{
    return bandIndex >= 0 && bandIndex < page.bands.size()
            && page.bands[bandIndex].type == report::BandType::PageFooter
        ? -1.0
        : 1.0;
}

double DesignLayout::roundMm(double mm)
{
    // For example, 12.3456 becomes 1234.56, which rounds to 1235, giving 12.35.
    return std::round(mm * 100.0) / 100.0;
}

double DesignLayout::snap(double mm, double step)
{
    if (step <= 0.0)
        return roundMm(mm);
    // For example, 12.3 with step 2.5 gives 4.92, which rounds to 5, giving 12.5. The result is
    // rounded again so the product carries no float noise.
    return roundMm(std::round(mm / step) * step);
}

} // namespace designer

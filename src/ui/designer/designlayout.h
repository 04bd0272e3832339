#pragma once

#include <QList>
#include <QRectF>

namespace report {
struct Page;
}

namespace designer {

// Where the design view puts the bands of a page: where the first printed page puts them (see
// report::BandPlacement), each as wide as the printable area, so a scanned form under the page
// lies under every object at its printed place. Bands may overlap there (a body taller than the
// room above the page footer); their labels left of the paper then stand side by side in lanes,
// so each band can still be picked. Page coordinates in mm.
class DesignLayout
{
public:
    static constexpr double LabelWidth = 30.0; // mm, one lane of band labels left of the paper
    // The handle on a band's label that drags its height edge, however many fields cover that
    // edge on the paper: its height on screen (pixels).
    static constexpr double LabelGripPixels = 10.0;

    static QRectF bandRect(const report::Page &page, int bandIndex);
    // The band (index) whose strip contains y (mm), or -1. Where strips overlap, preferredIndex
    // wins if it is one of them, else the first in template order.
    static int bandAt(const report::Page &page, double y, int preferredIndex = -1);
    // The lane of each band's label (0 next to the paper, 1 left of it ...).
    static QList<int> labelLanes(const report::Page &page);
    static int laneCount(const report::Page &page);
    // The label of a band left of the paper, in its lane.
    static QRectF labelRect(const report::Page &page, int bandIndex);
    // The band whose label holds point, or -1.
    static int labelAt(const report::Page &page, const QPointF &point);
    // The edge of a band that drags its height: the bottom, but the top for a page footer, which
    // stands on the bottom margin and grows upwards. heightSign is +1 or -1 accordingly.
    static double gripY(const report::Page &page, int bandIndex);
    static double heightSign(const report::Page &page, int bandIndex);

    // Rounds a length in mm to 0.01 mm, the precision the designer keeps.
    static double roundMm(double mm);
    // The nearest multiple of step (no snap when step <= 0).
    static double snap(double mm, double step);
};

} // namespace designer

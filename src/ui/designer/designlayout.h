#pragma once

#include <QRectF>

namespace report {
struct Page;
}

namespace designer {

// Where the design view puts the bands of a page: stacked in template order from the top of the
// printable area, each as wide as the printable area. Page coordinates in mm.
class DesignLayout
{
public:
    static QRectF bandRect(const report::Page &page, int bandIndex);
    // The band (index) whose strip contains y (mm), or -1.
    static int bandAt(const report::Page &page, double y);
    // Rounds a length in mm to 0.01 mm, the precision the designer keeps.
    static double roundMm(double mm);
    // The nearest multiple of step (no snap when step <= 0).
    static double snap(double mm, double step);
};

} // namespace designer

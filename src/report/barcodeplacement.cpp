/*
 * fit() computes, once, how a symbol in module units lands in a box and keeps the origin, the
 * module width and the linear bar stretch. map() and mapY() then turn each bar rectangle or label
 * point into box coordinates. Linear codes get two vertical scales: above barHeight the bars
 * stretch, and below it everything keeps the module height.
 */
#include "report/barcodeplacement.h"

#include "report/barcodesymbol.h"

#include <cmath>

namespace report {

BarcodePlacement BarcodePlacement::fit(const BarcodeSymbol &symbol, const QRectF &box, double dot)
{
    BarcodePlacement placement;
    QRectF area = box.normalized();
    // With dot 1, a box from x 10.4 to 50.7 shrinks to 11..50. The 1e-9 keeps an edge that is
    // already on a dot, give or take rounding, from moving a whole dot.
    if (dot > 0) {
        // The box's whole dots only, so nothing is drawn on a dot it merely touches.
        area = QRectF(QPointF(std::ceil(area.left() / dot - 1e-9) * dot,
                              std::ceil(area.top() / dot - 1e-9) * dot),
                      QPointF(std::floor(area.right() / dot + 1e-9) * dot,
                              std::floor(area.bottom() / dot + 1e-9) * dot));
    }
    if (symbol.size.isEmpty() || area.isEmpty())
        return placement;
    double module = symbol.isLinear()
        ? area.width() / symbol.size.width()
        : std::min(area.width() / symbol.size.width(), area.height() / symbol.size.height());
    // A module below one dot keeps its fraction instead of rounding to zero; 2.7 dots becomes 2.
    if (dot > 0 && module >= dot)
        module = std::floor(module / dot + 1e-9) * dot;
    placement.module = module;
    double height = symbol.size.height() * module;
    if (symbol.isLinear()) {
        placement.barHeight = symbol.barHeight;
        const double below = (symbol.size.height() - symbol.barHeight) * module;
        // Example: area height 40, symbol height 30, barHeight 25, module 2 gives below = 10 and
        // barScale = 30 / 25 = 1.2. If below reaches the area's height, barScale is 0 or less and
        // isValid() fails.
        placement.barScale = (area.height() - below) / symbol.barHeight;
        height = area.height();
    }
    double left = (area.width() - symbol.size.width() * module) / 2;
    double top = (area.height() - height) / 2;
    if (dot > 0) {
        left = std::floor(left / dot + 1e-9) * dot;
        top = std::floor(top / dot + 1e-9) * dot;
    }
    placement.origin = QPointF(area.left() + left, area.top() + top);
    return placement;
}

double BarcodePlacement::mapY(double y) const
{
    if (barHeight <= 0)
        return origin.y() + y * module;
    if (y <= barHeight)
        return origin.y() + y * barScale;
    return origin.y() + barHeight * barScale + (y - barHeight) * module;
}

QRectF BarcodePlacement::map(const QRectF &modules) const
{
    const double left = origin.x() + modules.left() * module;
    const double right = origin.x() + modules.right() * module;
    return QRectF(QPointF(left, mapY(modules.top())), QPointF(right, mapY(modules.bottom())));
}

QPointF BarcodePlacement::map(const QPointF &modules) const
{
    return QPointF(origin.x() + modules.x() * module, mapY(modules.y()));
}

} // namespace report

#include "designlayout.h"

#include "report/page.h"

#include <cmath>

namespace designer {

QRectF DesignLayout::bandRect(const report::Page &page, int bandIndex)
{
    const QRectF printable = page.printableRect();
    double top = printable.top();
    for (int i = 0; i < bandIndex && i < page.bands.size(); ++i)
        top += page.bands[i].height;
    const double height = bandIndex >= 0 && bandIndex < page.bands.size()
        ? page.bands[bandIndex].height
        : 0.0;
    return QRectF(printable.left(), top, printable.width(), height);
}

int DesignLayout::bandAt(const report::Page &page, double y)
{
    for (int i = 0; i < page.bands.size(); ++i) {
        const QRectF rect = bandRect(page, i);
        if (y >= rect.top() && y < rect.bottom())
            return i;
    }
    return -1;
}

double DesignLayout::roundMm(double mm)
{
    return std::round(mm * 100.0) / 100.0;
}

double DesignLayout::snap(double mm, double step)
{
    if (step <= 0.0)
        return roundMm(mm);
    return roundMm(std::round(mm / step) * step);
}

} // namespace designer

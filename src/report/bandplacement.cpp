#include "report/bandplacement.h"

#include "report/page.h"

namespace report {

QList<QRectF> BandPlacement::firstPage(const Page &page)
{
    const QRectF printable = page.printableRect();
    QList<QRectF> rects(page.bands.size());
    const auto strip = [&](double top, double height) {
        return QRectF(printable.left(), top, printable.width(), height);
    };

    double y = printable.top();
    for (int i = 0; i < page.bands.size(); ++i) {
        if (page.bands[i].type == BandType::PageHeader) {
            rects[i] = strip(y, page.bands[i].height);
            y += page.bands[i].height;
        }
    }
    double footerHeight = 0;
    for (int i = 0; i < page.bands.size(); ++i) {
        const Band &band = page.bands[i];
        if (band.type == BandType::PageFooter) {
            footerHeight += band.height;
        } else if (band.type != BandType::PageHeader) {
            rects[i] = strip(y, band.height);
            y += band.height;
        }
    }
    double footerY = printable.bottom() - footerHeight;
    for (int i = 0; i < page.bands.size(); ++i) {
        if (page.bands[i].type == BandType::PageFooter) {
            rects[i] = strip(footerY, page.bands[i].height);
            footerY += page.bands[i].height;
        }
    }
    return rects;
}

} // namespace report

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

int BandPlacement::bandAbove(const Page &page, int bandIndex)
{
    if (bandIndex < 0 || bandIndex >= page.bands.size()
        || page.bands[bandIndex].type == BandType::PageFooter)
        return -1;
    const bool header = page.bands[bandIndex].type == BandType::PageHeader;
    // Page headers stack from the top margin, then the body bands, each in template order.
    int above = -1;
    for (int i = 0; i < page.bands.size(); ++i) {
        const BandType type = page.bands[i].type;
        if (type == BandType::PageFooter)
            continue;
        if (header) {
            if (type == BandType::PageHeader && i < bandIndex)
                above = i;
        } else if (type == BandType::PageHeader) {
            if (above < 0 || page.bands[above].type == BandType::PageHeader)
                above = i;
        } else if (i < bandIndex) {
            above = i;
        }
    }
    return above;
}

} // namespace report

/*
 * Places the bands in three passes over template order. Page headers stack down from the printable
 * top, the other bands stack below them, and page footers stack so that the last one ends at the
 * printable bottom. Every strip shares the printable left edge and width. bandAbove() repeats the
 * same order without geometry.
 */
#include "report/bandplacement.h"

#include "report/page.h"

namespace report {

BandPlacement::BandPlacement(const Page &page)
{
    const QRectF printable = page.printableRect();
    m_left = printable.left();
    m_width = printable.width();
    m_rects.resize(page.bands.size());

    double y = printable.top();
    for (int i = 0; i < page.bands.size(); ++i) {
        if (page.bands[i].type == BandType::PageHeader) {
            m_rects[i] = strip(y, page.bands[i].height);
            y += page.bands[i].height;
        }
    }
    m_bodyTop = y;
    // Footers are only summed in this pass, because their tops depend on the total; they are
    // placed in the third pass.
    double footerHeight = 0;
    for (int i = 0; i < page.bands.size(); ++i) {
        const Band &band = page.bands[i];
        if (band.type == BandType::PageFooter) {
            footerHeight += band.height;
        } else if (band.type != BandType::PageHeader) {
            m_rects[i] = strip(y, band.height);
            y += band.height;
        }
    }
    // Body bands may run below this line and are not clipped. For example, a printable bottom of
    // 280 mm with footers of 10 mm and 15 mm puts bodyBottom at 255, and the footers at 255 and
    // 265.
    m_bodyBottom = printable.bottom() - footerHeight;
    double footerY = m_bodyBottom;
    for (int i = 0; i < page.bands.size(); ++i) {
        if (page.bands[i].type == BandType::PageFooter) {
            m_rects[i] = strip(footerY, page.bands[i].height);
            footerY += page.bands[i].height;
        }
    }
}

QRectF BandPlacement::strip(double top, double height) const
{
    return QRectF(m_left, top, m_width, height);
}

QList<QRectF> BandPlacement::firstPage(const Page &page)
{
    return BandPlacement(page).rects();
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
            // For a body band, the last body band before it wins over any page header. With no
            // such band, the last page header is used, and with neither the result is -1.
            if (above < 0 || page.bands[above].type == BandType::PageHeader)
                above = i;
        } else if (i < bandIndex) {
            above = i;
        }
    }
    return above;
}

} // namespace report

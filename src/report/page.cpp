/*
 * Derives a page's printed sheet size from its paper and orientation, its printable area inside
 * the margins, and finds a band's position by id.
 */
#include "report/page.h"

namespace report {

QSizeF Page::size() const
{
    const double shortSide = qMin(paperSize.width(), paperSize.height());
    const double longSide = qMax(paperSize.width(), paperSize.height());
    // A 297×210 paper stays 297×210 in portrait and turns to 210×297 in landscape. An A4 210×297
    // gives 297×210 in landscape. Square paper takes the second branch.
    if (paperSize.width() > paperSize.height()) // a paper named wider than high stays so
        return orientation == Orientation::Portrait ? paperSize : paperSize.transposed();
    return orientation == Orientation::Portrait ? QSizeF(shortSide, longSide)
                                                : QSizeF(longSide, shortSide);
}

QRectF Page::printableRect() const
{
    return QRectF(QPointF(0, 0), size()).marginsRemoved(margins);
}

int Page::indexOfBand(int bandId) const
{
    for (int i = 0; i < bands.size(); ++i) {
        if (bands[i].id == bandId)
            return i;
    }
    return -1;
}

} // namespace report

#pragma once

#include <QList>
#include <QRectF>

namespace report {

struct Page;

// Where the first printed page puts each band of a page design, as the layout engine places it
// for a run with one row per master band: page headers from the top margin, then title, data
// headers, master rows and summaries in template order, page footers stacked up to the bottom
// margin. Bodies too tall for the page keep flowing past the footers (the first page would break
// there; a design view still shows them). Page mm, one rectangle per band, in template order.
class BandPlacement
{
public:
    static QList<QRectF> firstPage(const Page &page);

    // The band (index) whose bottom is the top of band bandIndex on the first page: the band
    // printed just before it (a page header for the first band of the body). Its height is what
    // moves the band up or down. -1 for page headers at the top margin and page footers.
    static int bandAbove(const Page &page, int bandIndex);
};

} // namespace report

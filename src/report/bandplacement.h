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
};

} // namespace report

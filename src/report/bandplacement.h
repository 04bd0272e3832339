#pragma once

#include <QList>
#include <QRectF>

namespace report {

struct Page;

// Where a page design puts its bands, the one placement the layout engine prints with and the
// designer draws: page headers stacked from the top margin, page footers stacked up to the bottom
// margin (the same on every page), the body between them; each band a strip as wide as the
// printable area. firstPage() is the first page of a run with one row per master band: title,
// data headers, master rows and summaries in template order below the page headers. Bodies too
// tall for the page keep flowing past the footers (the first page would break there; a design
// view still shows them). Page mm, one rectangle per band, in template order.
class BandPlacement
{
public:
    explicit BandPlacement(const Page &page);

    // Top of the body: the bottom of the last page header.
    double bodyTop() const { return m_bodyTop; }
    // Bottom of the body: the top of the first page footer.
    double bodyBottom() const { return m_bodyBottom; }
    // The strip a band of this height takes with its top at y.
    QRectF strip(double top, double height) const;
    // Every band on the first page (see above), in template order; page headers and footers are
    // where every page prints them.
    const QList<QRectF> &rects() const { return m_rects; }

    static QList<QRectF> firstPage(const Page &page);

    // The band (index) whose bottom is the top of band bandIndex on the first page: the band
    // printed just before it (a page header for the first band of the body). Its height is what
    // moves the band up or down. -1 for page headers at the top margin and page footers.
    static int bandAbove(const Page &page, int bandIndex);

private:
    double m_left = 0;
    double m_width = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    QList<QRectF> m_rects;
};

} // namespace report

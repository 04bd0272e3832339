#pragma once

#include <QStringList>

namespace report {

struct Page;

// Whether a page design's bands can be laid out on its paper: the margins leave room to print,
// the bands on every page (page header and footer) leave room between them, and every other band
// fits in that room. A band that cannot fit would be cut or would push the footer's totals off
// every page, so such a design is refused by name before anything is laid out.
class BandFit
{
public:
    // The printable height left for other bands once the page header and footer are placed (mm;
    // zero or less when nothing fits).
    static double bodyHeight(const Page &page);

    // One line per problem for the operator, naming the page and the band; empty when all fit.
    static QStringList problems(const Page &page);
};

} // namespace report

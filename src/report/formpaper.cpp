/*
 * Lists the paper sizes offered for forms and finds which of them a page size matches. size() goes
 * through Page, so orientation is applied the same way as for the printed page. indexOfSize
 * compares against that oriented size within half a millimetre in each direction and returns the
 * first match, or -1 when none matches.
 */
#include "report/formpaper.h"

#include <cmath>

namespace report {

QSizeF FormPaper::size() const
{
    Page page;
    page.paperSize = paperSize;
    page.orientation = orientation;
    return page.size();
}

QList<FormPaper> FormPaper::all()
{
    using O = Page::Orientation;
    // Dot-matrix forms leave little room at the edges; the office papers keep 10 mm.
    const QMarginsF form(5, 5, 5, 5);
    const QMarginsF office(10, 10, 10, 10);
    // The order of this list is part of indexOfSize's result, since that function returns
    // positions in it.
    return {
        {QStringLiteral("241 × 93 mm（三等分连续纸）"), QSizeF(241, 93), O::Portrait, form},
        {QStringLiteral("241 × 140 mm（二等分连续纸）"), QSizeF(241, 140), O::Portrait, form},
        {QStringLiteral("241 × 280 mm（整张连续纸）"), QSizeF(241, 280), O::Portrait, form},
        {QStringLiteral("A5 横向（210 × 148 mm）"), QSizeF(148, 210), O::Landscape, office},
        {QStringLiteral("A4（210 × 297 mm）"), QSizeF(210, 297), O::Portrait, office},
    };
}

int FormPaper::indexOfSize(const QSizeF &size)
{
    const QList<FormPaper> papers = all();
    for (int i = 0; i < papers.size(); ++i) {
        const QSizeF s = papers[i].size();
        if (std::abs(s.width() - size.width()) < 0.5 && std::abs(s.height() - size.height()) < 0.5)
            return i;
    }
    return -1;
}

} // namespace report

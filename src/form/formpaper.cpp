#include "form/formpaper.h"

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
    // Continuous forms at their real lengths, whole line steps of 1/6 inch (11 in and its half
    // and third), so a run of forms never drifts; then the round mm sizes of cut forms.
    return {
        {QStringLiteral("241 × 93.13 mm（三等分连续纸）"), QSizeF(241, 93.13), O::Portrait, form},
        {QStringLiteral("241 × 139.7 mm（二等分连续纸）"), QSizeF(241, 139.7), O::Portrait, form},
        {QStringLiteral("241 × 279.4 mm（一联连续纸，9.5 × 11 英寸）"), QSizeF(241, 279.4), O::Portrait, form},
        {QStringLiteral("381 × 93.13 mm（宽行三等分连续纸）"), QSizeF(381, 93.13), O::Portrait, form},
        {QStringLiteral("381 × 139.7 mm（宽行二等分连续纸）"), QSizeF(381, 139.7), O::Portrait, form},
        {QStringLiteral("381 × 279.4 mm（宽行一联连续纸，15 × 11 英寸）"), QSizeF(381, 279.4), O::Portrait, form},
        {QStringLiteral("241 × 93 mm（裁切票据纸）"), QSizeF(241, 93), O::Portrait, form},
        {QStringLiteral("241 × 140 mm（裁切票据纸）"), QSizeF(241, 140), O::Portrait, form},
        {QStringLiteral("241 × 280 mm（裁切票据纸）"), QSizeF(241, 280), O::Portrait, form},
        {QStringLiteral("A5 横向（210 × 148 mm）"), QSizeF(148, 210), O::Landscape, office},
        {QStringLiteral("A4（210 × 297 mm）"), QSizeF(210, 297), O::Portrait, office},
    };
}

int FormPaper::indexOfSize(const QSizeF &size)
{
    // The nearest within half a millimetre: 241 × 93 is the cut form, not the 93.13 mm one.
    const QList<FormPaper> papers = all();
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < papers.size(); ++i) {
        const QSizeF s = papers[i].size();
        const double dw = std::abs(s.width() - size.width());
        const double dh = std::abs(s.height() - size.height());
        if (dw < 0.5 && dh < 0.5 && (best < 0 || dw + dh < bestDistance)) {
            best = i;
            bestDistance = dw + dh;
        }
    }
    return best;
}

} // namespace report

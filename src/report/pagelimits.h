#pragma once

#include <QSizeF>

#include <cmath>

namespace report {

// How many sheets, and how large, a prepared report may have: what the preview can afford. The
// layout stops at these bounds and the prepared-report loader refuses files beyond them.
//
// The preview lays the sheets out one below the other in whole pixels (int) at up to 8 times
// zoom; on a 192 dpi screen 30 km of paper are 1.8e9 pixels there, still inside 2^31. A hundred
// thousand A4 sheets are 29.7 km. Its outline draws a thumbnail of fixed size only for the rows in
// view, so a very long or very wide single sheet costs no more than an A4 one.
struct PageLimits
{
    static constexpr int MaxPages = 100000;
    static constexpr double MaxSide = 10000.0;             // mm, either side of one sheet
    static constexpr double MaxTotalLength = 30000000.0;   // mm, all sheets one below the other
    static constexpr double MinPaperSide = 1.0;            // mm, a template page's paper
    // Margins and band heights of a template page lie within 0 and MaxSide mm.

    // Finite, more than nothing and at most MaxSide either way.
    static bool sizeFits(const QSizeF &mm)
    {
        const auto side = [](double v) { return std::isfinite(v) && v > 0.0 && v <= MaxSide; };
        return side(mm.width()) && side(mm.height());
    }
};

} // namespace report

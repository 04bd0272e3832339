#pragma once

#include <QImage>
#include <QLineF>

#include <array>
#include <optional>

namespace report {

// The sides of a paper sheet that show in a scan against a darker background (lid open, a dark
// sheet behind it), each measured to a fraction of a pixel. A side that lies on the scan's border
// (the sheet touching the glass's edge or cut off by it) or that has no contrast (a white lid) is
// not seen; the others are.
class SheetEdges
{
public:
    enum Side { Top, Right, Bottom, Left };

    struct Result
    {
        // Scan points (0, 0 at the first pixel's outer corner); a line runs along its side in
        // the direction of the sheet's x (top, bottom) or y (left, right).
        std::array<std::optional<QLineF>, 4> sides;
        // How much of each side showed (0 .. 1 of its length).
        std::array<double, 4> shown{0, 0, 0, 0};
        bool contrast = false; // the background differs from the paper enough to tell an edge

        int seenCount() const;
        bool seen(Side side) const { return sides[side].has_value(); }
    };

    // grey: the scan in Format_Grayscale8.
    static Result find(const QImage &grey);
};

} // namespace report

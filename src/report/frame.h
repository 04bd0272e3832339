#pragma once

#include <QColor>
#include <QFlags>

namespace report {

// The lines drawn around an object's box: which sides, how thick (mm) and in what colour. Lines and
// rectangles take their pen from the frame's width and colour.
struct Frame
{
    enum Side { NoSide = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };
    Q_DECLARE_FLAGS(Sides, Side)

    Sides sides = NoSide;
    double width = 0.2; // mm
    QColor color = QColor(Qt::black);

    friend bool operator==(const Frame &, const Frame &) = default;
};

} // namespace report

Q_DECLARE_OPERATORS_FOR_FLAGS(report::Frame::Sides)

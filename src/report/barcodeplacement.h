#pragma once

#include <QPointF>
#include <QRectF>

namespace report {

struct BarcodeSymbol;

// Where a symbol's modules land in a box: every module equally wide, the symbol centred, 2D codes
// with square modules (PDF417 with its rows three modules high), linear codes with their bars
// stretched to the box's height above the human-readable line. The box may be in millimetres
// or device dots; with a dot size given the module is a whole number of dots and the symbol's
// corner sits on a dot's edge, so no bar is drawn a dot wider than its neighbour.
struct BarcodePlacement
{
    QPointF origin;        // the symbol's top-left corner (quiet zone included)
    double module = 0;     // one module's width (and height for 2D codes)
    double barScale = 0;   // linear codes: box units per module of bar height
    double barHeight = 0;  // linear codes: the encoded bar height in modules

    // dot: the device's dot in the box's units; 0 places the modules exactly.
    static BarcodePlacement fit(const BarcodeSymbol &symbol, const QRectF &box, double dot = 0);

    // False when the box cannot hold the symbol at all (no room for the bars of a linear code
    // above its human-readable line).
    bool isValid() const { return module > 0 && (barHeight == 0 || barScale > 0); }

    double mapY(double y) const;
    QRectF map(const QRectF &modules) const;
    QPointF map(const QPointF &modules) const;
};

} // namespace report

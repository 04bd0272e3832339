#pragma once

class QPainter;
class QRectF;
class QString;

namespace report {

struct BarcodeSymbol;

// Draws a barcode as filled rectangles, the one way preview, printer, PDF and PNG all get it.
class BarcodePainter
{
public:
    // symbol may be null (not encoded); such a code, and one that cannot be encoded, shows as a
    // crossed box saying so, never as an empty one. The painter is in mm coordinates.
    static void paint(QPainter &painter, const QRectF &rectMm, const BarcodeSymbol *symbol);
};

} // namespace report

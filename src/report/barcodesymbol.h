#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace report {

// An encoded barcode in module units (one module: the narrowest bar or one cell), from the
// symbol's top-left corner including its quiet zone; BarcodePlacement puts it into a box in mm.
// A symbol that could not be encoded has no bars and says why in error.
struct BarcodeSymbol
{
    // A piece of the human-readable line; position is its baseline point, anchored as anchor says.
    struct Label
    {
        enum class Anchor { Centre, Left, Right };
        QPointF position;
        double size = 0; // the font's pixel size, in modules
        Anchor anchor = Anchor::Centre;
        QString text;
    };

    QSizeF size;        // modules, quiet zone and human-readable line included
    QList<QRectF> bars; // dark rectangles, modules
    QList<Label> labels;
    // Linear codes: the height the bars were encoded with (modules). Bars are stretched to fill
    // the box's height above the human-readable line; guard bars reaching below keep their
    // extra length in modules. 0 for codes that keep their aspect.
    double barHeight = 0;
    QString error; // why there is no symbol: the message for the operator

    bool isValid() const { return error.isEmpty() && !bars.isEmpty(); }
    bool isLinear() const { return barHeight > 0; }
};

} // namespace report

#pragma once

#include <memory>

#include "report/barcodesymbol.h"
#include "report/preparedreport.h"

class QImage;
class QPainter;
class QRectF;

namespace report {

struct Page;
struct ReportObject;

// The one renderer: preview, printer, PDF and PNG all draw pages through these functions. The
// painter's current transform decides where the page lands; the functions add the scale from
// millimetres to the painter's device pixels (from the device's DPI) on top of it.
class PagePainter
{
public:
    // Draws a prepared page with its top-left corner at the painter's origin. withBackground
    // draws the scanned paper form under the objects: for the screen only, so the printer and
    // the exports never pass it.
    static void paintPage(const PreparedPage &page, QPainter &painter, bool withBackground = false);

    // Design view of a template page: bands where the first printed page puts them, objects
    // with their expressions shown as written, band outlines and names when withBandGuides is
    // set.
    static void paintDesignPage(const Page &page, QPainter &painter, bool withBandGuides = true,
                                bool withBackground = false);

    // Draws a scanned paper form (a design aid) at rectMm, turned clockwise by degrees about its
    // centre; the painter in mm coordinates.
    static void paintBackground(const QImage &image, const QRectF &rectMm, QPainter &painter,
                                double degrees = 0);

    // Draws one object of a template at rect (mm, in the painter's mm coordinates after
    // applyMillimetreScale) showing its text as written; the designer's items use this.
    // A barcode is drawn from symbol when one is given (the design view keeps it between
    // paints), else encoded for this paint.
    static void paintObject(const ReportObject &object, const QRectF &rectMm, QPainter &painter,
                            std::shared_ptr<const BarcodeSymbol> symbol = {});

    // A barcode object's content (its text as given) encoded for a design view; a symbol with an
    // error when it cannot be encoded or libzint is missing.
    static BarcodeSymbol encodeForDisplay(const ReportObject &object);

    // Draws one prepared item; the painter must be in mm coordinates (applyMillimetreScale).
    static void paintItem(const PreparedItem &item, QPainter &painter);

    // Draws text in a box (mm coordinates) with a style: frame, fill, font, alignment, wrap;
    // shared by the prepared page and the design view.
    static void paintTextBox(QPainter &painter, const QRectF &rectMm, const QString &text,
                             const TextStyle &style);

    // Multiplies the painter's transform by the device's pixels per millimetre.
    static void applyMillimetreScale(QPainter &painter);
};

} // namespace report

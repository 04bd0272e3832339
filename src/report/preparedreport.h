#pragma once

#include "report/textstyle.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>

namespace report {

struct BarcodeSymbol;

// One positioned thing on a prepared page, in millimetres from the sheet's top-left corner.
struct PreparedItem
{
    enum class Kind { Text, Line, Rectangle, Picture, Barcode };

    Kind kind = Kind::Text;
    QRectF rect;      // mm, page coordinates; a line runs from topLeft() to bottomRight()
    QString text;     // text: the resolved string as printed; barcode: the content encoded
    TextStyle style;  // text: font, alignment, wrap, frame, fill; line/rectangle: frame is the pen
    QImage image;     // picture
    bool keepAspectRatio = true;
    int sourceId = 0; // the template object it came from
    // barcode: the encoded symbol, shared by the items that carry the same content; its error
    // says why a code cannot be printed.
    std::shared_ptr<const BarcodeSymbol> barcode;
};

// A sheet of the prepared report.
struct PreparedPage
{
    QSizeF size = QSizeF(210.0, 297.0); // mm, orientation applied
    QList<PreparedItem> items;          // in painting order
    // The template page's scanned paper form and where it lies (mm); drawn only by painters
    // that ask for it (design aid: never printed or exported).
    QImage background;
    QRectF backgroundRect;
    double backgroundRotation = 0; // degrees, clockwise about backgroundRect's centre
};

// The result of a run: the pages and the error lines collected while preparing (one per problem,
// in the order met, without repeats).
struct PreparedReport
{
    QList<PreparedPage> pages;
    QStringList errors;
    // The run was stopped by its progress handler: pages holds the pages laid out until then, the
    // last one with the rows placed before the stop and its page footer. Stopping is not an error
    // and adds no error line.
    bool cancelled = false;

    bool isEmpty() const { return pages.isEmpty(); }
};

} // namespace report

#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>

namespace report {

// One straight line printed on the paper form (a box edge, a table rule), as found in its scan:
// page millimetres, deskewed. A horizontal rule lies at y = position from x = from to x = to; a
// vertical one at x = position from y = from to y = to. position is the centre of the stroke.
struct FormRule
{
    Qt::Orientation orientation = Qt::Horizontal;
    double position = 0;
    double from = 0;
    double to = 0;

    friend bool operator==(const FormRule &, const FormRule &) = default;
};

// A scan of the pre-printed paper form placed under a page's objects while designing: the encoded
// image as embedded in the template and where it lies on the sheet (mm). It is a design aid only:
// the printer and the exports never draw it.
struct PageBackground
{
    QByteArray imageData; // PNG, JPEG ... as read from the scan; empty: no background
    QRectF placement;     // mm, page coordinates of the whole image before rotation
    // Degrees, clockwise on the page (y grows downwards), about the centre of placement: the image
    // is first scaled into placement, then turned. 0 for a scan that needed no deskewing.
    double rotation = 0;
    QList<FormRule> rules; // the form's printed rules found in the scan; the designer snaps to them

    bool isEmpty() const { return imageData.isEmpty(); }

    friend bool operator==(const PageBackground &, const PageBackground &) = default;
};

} // namespace report

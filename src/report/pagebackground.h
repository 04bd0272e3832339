#pragma once

#include <QByteArray>
#include <QRectF>

namespace report {

// A scan of the pre-printed paper form placed under a page's objects while designing: the encoded
// image as embedded in the template and where it lies on the sheet (mm). It is a design aid only:
// the printer and the exports never draw it.
struct PageBackground
{
    QByteArray imageData; // PNG, JPEG ... as read from the scan; empty: no background
    QRectF placement;     // mm, page coordinates of the whole image

    bool isEmpty() const { return imageData.isEmpty(); }

    friend bool operator==(const PageBackground &, const PageBackground &) = default;
};

} // namespace report

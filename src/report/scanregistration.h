#pragma once

#include "report/pagebackground.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

namespace report {

// Places a scan of the paper form on the page by itself. When the scan shows the sheet's edges
// (scanned with the lid open or a dark sheet behind it), the sheet is found, its skew removed and
// it is scaled to the paper size. Otherwise the scale comes from the resolution the image file
// states and the skew from the form's printed rules; the scan is then taken to be centred on the
// sheet (cropped to it), or, when it is clearly larger than the sheet, to start at the sheet's
// top-left corner (the scanner's origin).
class ScanRegistration
{
public:
    enum class Method { SheetEdges, FileResolution };

    struct Result
    {
        // Scan point (0, 0 at the first pixel's outer corner) to page mm: a rotation of a scan
        // scaled along its own axes, plus a shift.
        QTransform pixelToPage;
        Method method = Method::SheetEdges;
        QList<FormRule> rules;
    };

    // pageSize: the sheet as printed (orientation applied), mm. Throws Error with the reason when
    // the scan cannot be registered.
    static Result registerScan(const QImage &scan, const QPointF &statedDpi, const QSizeF &pageSize);

    // The background for a registered scan: image scaled into the placement, then turned; and
    // the way back.
    static void place(const QTransform &pixelToPage, const QSize &imagePixels,
                      PageBackground *background);
    static QTransform pixelToPage(const PageBackground &background, const QSize &imagePixels);
};

} // namespace report

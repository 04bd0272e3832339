// form/scan: the scan module, opened on demand; registers scans and reads PDF scans (OpenCV, Qt PDF).
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace report {

// Places a scanned paper form on the page from two reference marks: the operator clicks each
// mark on the image (pixels) and types where it lies on the sheet (mm). Each direction gets its
// own scale, because scanners do not always scan both directions at the same resolution.
class BackgroundRegistration
{
public:
    // Where the whole image lies on the page (mm) so that pixel1 lands on mm1 and pixel2 on mm2.
    // A direction in which the marks (nearly) share a coordinate takes the scale of the
    // distance between the marks. Throws Error for identical marks or a mirrored placement.
    static QRectF placement(const QSize &imagePixels, const QPointF &pixel1, const QPointF &mm1,
                            const QPointF &pixel2, const QPointF &mm2);

    // Where an image point (pixels) lands on the page (mm) for a placement.
    static QPointF toPage(const QRectF &placement, const QSize &imagePixels, const QPointF &pixel);
};

} // namespace report

#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSizeF>

namespace report {

// The first page of a scan saved as PDF (what office copiers send), rendered through Qt PDF. The
// page is the scanned area, so its size in points gives the rendering's resolution exactly.
struct PdfScanPage
{
    QImage image;
    QSizeF pageMm;   // the page's size, taken as the scanned area's
    QPointF dpi;     // pixels per inch of image along x and y
    int pageCount = 0;

    static bool isPdf(const QByteArray &data);

    // Renders at PreferredDpi, or less where the page would exceed maxPixels. Throws Error saying
    // why when the data is no readable PDF or its first page is empty.
    static PdfScanPage render(const QByteArray &data, qint64 maxPixels);

    static constexpr double PreferredDpi = 300.0;
};

} // namespace report

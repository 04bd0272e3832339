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

    // The header may follow a few bytes of junk; readers look within the first kilobyte.
    static bool isPdf(const QByteArray &data) { return data.left(1024).contains("%PDF-"); }

    // Renders at PreferredDpi, or less where the page would exceed maxPixels. Throws Error saying
    // why when the data is no readable PDF or its first page is empty. Defined in the form's scan
    // module, the only code that links Qt PDF; the program reaches it through a PdfScanRenderer.
    static PdfScanPage render(const QByteArray &data, qint64 maxPixels);

    static constexpr double PreferredDpi = 300.0;
};

// Renders PDF scans for ScanImage: the form's scan module, opened when a scan needs it.
class PdfScanRenderer
{
public:
    virtual ~PdfScanRenderer() = default;
    virtual PdfScanPage renderPdf(const QByteArray &data, qint64 maxPixels) const = 0;
};

} // namespace report

/*
 * Implements FormScan with no state of its own: each override forwards its arguments unchanged to
 * the matching static function of PdfScanPage or ScanRegistration and returns that result, so
 * whatever they throw passes straight through to the caller. The one instance is handed out by a
 * C-linkage function at the end.
 */
#include "form/formscan.h"

namespace report {

namespace {

// The module's FormScan: the registration and the PDF rendering linked into it.
class ModuleScan final : public FormScan
{
public:
    PdfScanPage renderPdf(const QByteArray &data, qint64 maxPixels) const override
    {
        return PdfScanPage::render(data, maxPixels);
    }
    ScanRegistration::Result registerScan(const QImage &scan, const QPointF &statedDpi,
                                          const QSizeF &pageSize,
                                          std::optional<int> quarterTurns) const override
    {
        // An empty quarterTurns lets the printed captions choose the page's turn; a given one is
        // taken modulo 4.
        return ScanRegistration::registerScan(scan, statedDpi, pageSize, quarterTurns);
    }
    ScanRegistration::Result registerMarks(const QImage &scan, const QPointF &statedDpi,
                                           const ScanRegistration::Mark &first,
                                           const ScanRegistration::Mark &second,
                                           const QSizeF &pageSize) const override
    {
        return ScanRegistration::registerMarks(scan, statedDpi, first, second, pageSize);
    }
    QString methodText(ScanRegistration::Method method) const override
    {
        return ScanRegistration::methodText(method);
    }
    QString methodKey(ScanRegistration::Method method) const override
    {
        return ScanRegistration::methodKey(method);
    }
    void place(const QTransform &pixelToPage, const QSize &imagePixels,
               PageBackground *background) const override
    {
        // The placement and rotation are written through background, so it must not be null.
        ScanRegistration::place(pixelToPage, imagePixels, background);
    }
    QTransform pixelToPage(const PageBackground &background, const QSize &imagePixels) const override
    {
        return ScanRegistration::pixelToPage(background, imagePixels);
    }
};

} // namespace

} // namespace report

// The function-local static is built once on the first call and lives until exit; every caller
// shares it and must not delete it.
extern "C" const report::FormScan *piaoju_form_scan()
{
    static const report::ModuleScan scan;
    return &scan;
}

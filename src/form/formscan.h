#pragma once

#include "form/scanregistration.h"
#include "report/pagebackground.h"
#include "report/pdfscanpage.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

#include <optional>

namespace report {

// What the form's scan module does: place a scan of the paper form on the page (ScanRegistration)
// and render PDF scans. The module alone links OpenCV and Qt PDF; the program opens it through
// FormScanModule when a scan is first registered or read, so that it starts without them.
class FormScan : public PdfScanRenderer
{
public:
    virtual ScanRegistration::Result registerScan(const QImage &scan, const QPointF &statedDpi,
                                                  const QSizeF &pageSize,
                                                  std::optional<int> quarterTurns) const = 0;
    virtual ScanRegistration::Result registerMarks(const QImage &scan, const QPointF &statedDpi,
                                                   const ScanRegistration::Mark &first,
                                                   const ScanRegistration::Mark &second,
                                                   const QSizeF &pageSize) const = 0;
    virtual QString methodText(ScanRegistration::Method method) const = 0;
    virtual QString methodKey(ScanRegistration::Method method) const = 0;
    virtual void place(const QTransform &pixelToPage, const QSize &imagePixels,
                       PageBackground *background) const = 0;
    virtual QTransform pixelToPage(const PageBackground &background,
                                   const QSize &imagePixels) const = 0;
};

// The module's entry point, looked up by this name.
inline constexpr char FormScanEntry[] = "piaoju_form_scan";

} // namespace report

// The module's one FormScan (tests that link the module call it directly).
extern "C" const report::FormScan *piaoju_form_scan();

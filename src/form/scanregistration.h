#pragma once

#include "core/error.h"
#include "report/pagebackground.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QTransform>

#include <cmath>
#include <optional>

namespace report {

// Places a scan of the paper form on the page, and says how, or refuses and says why. The sheet's
// sides that show against a darker background give the skew and the place; where a side does not
// show (the sheet touching the glass's edge or cut off by it) the resolution the file states
// stands in for it. A scan cropped to the sheet is placed by its size at that resolution and the
// skew of its printed rules. Two reference marks place any scan. Every placement is checked by
// what does not depend on it: the sheet's size against the template's paper, the sheet's corners
// against a rectangle, the printed rules against straight parallel lines within the page, and the
// page's orientation from the printed captions. What cannot be placed within 0.1 mm (sheet
// edges) or 0.3 mm (otherwise) is refused.
class ScanRegistration
{
public:
    enum class Method {
        SheetEdges,              // all four sides of the sheet
        SheetEdgesAndResolution, // two or three sides, the rest from the file's resolution
        CropAndResolution,       // a scan cropped to the sheet, the file's resolution, the rules
        ReferenceMarks,          // two marks the operator picked
    };

    // A refusal: the message names the cause and what to do. asksForMarks: two reference marks
    // would place the scan (its place on the sheet cannot be known from the scan itself).
    class Refusal : public Error
    {
    public:
        Refusal(const QString &message, bool asksForMarks)
            : Error(message), m_asksForMarks(asksForMarks) {}
        bool asksForMarks() const { return m_asksForMarks; }

    private:
        bool m_asksForMarks;
    };

    struct Result
    {
        // Scan point (0, 0 at the first pixel's outer corner) to page mm: a rotation of a scan
        // scaled along its own axes, plus a shift.
        QTransform pixelToPage;
        Method method = Method::SheetEdges;
        QList<FormRule> rules;
        QStringList warnings; // what the operator should check; empty when nothing is in doubt

        // The scan's resolution as placed: pixels per inch on the sheet (the mean of both axes).
        // Inline: the program reads it without the scan module. The determinant is the area a
        // pixel covers on the sheet, mm².
        double dpi() const { return 25.4 / std::sqrt(std::abs(pixelToPage.determinant())); }
    };

    struct Mark
    {
        QPointF pixel; // on the scan
        QPointF mm;    // where it lies on the sheet
    };

    static constexpr double EdgeTolerance = 0.1; // mm, placed by the sheet's edges
    static constexpr double Tolerance = 0.3;     // mm, placed otherwise

    // statedDpi: what the file says ({0, 0}: nothing); pageSize: the sheet as printed (orientation
    // applied), mm; quarterTurns: how the scan is turned clockwise against the page when the
    // operator said so (nothing: found from the sheet and the print). Throws Refusal.
    static Result registerScan(const QImage &scan, const QPointF &statedDpi, const QSizeF &pageSize,
                               std::optional<int> quarterTurns = std::nullopt);
    // Places the scan so that each mark's pixel lands on its mm. Throws Refusal.
    static Result registerMarks(const QImage &scan, const QPointF &statedDpi, const Mark &first,
                                const Mark &second, const QSizeF &pageSize);

    // For the operator ("按纸张的四条边"), and for scripts ("sheet-edges").
    static QString methodText(Method method);
    static QString methodKey(Method method);

    // The background for a registered scan: image scaled into the placement, then turned; and
    // the way back.
    static void place(const QTransform &pixelToPage, const QSize &imagePixels,
                      PageBackground *background);
    static QTransform pixelToPage(const PageBackground &background, const QSize &imagePixels);
};

} // namespace report

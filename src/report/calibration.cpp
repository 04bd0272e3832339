/*
 * Turns two marks' true and measured positions into a per-axis correction that inverts measured =
 * offset + true × scale, so printed marks land where the page puts them. apply() works in device
 * dots, so it converts the millimetre offsets by the device's logical DPI. applyWhenPrinting()
 * applies it only on printer devices.
 */
#include "report/calibration.h"

#include "core/error.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>

namespace report {

namespace {

constexpr double MinimumMarkDistance = 10.0; // mm; closer marks magnify measuring errors
constexpr double LargestDeviation = 0.2;      // a printer off by 20 % is a wrong entry

struct Axis
{
    double scale;  // factor
    double offset; // mm
};

Axis correctionFor(double true1, double measured1, double true2, double measured2,
                   const QString &axisName)
{
    const double trueDistance = true2 - true1;
    if (qAbs(trueDistance) < MinimumMarkDistance)
        throw Error(QStringLiteral("两个校准十字线在%1方向上相距太近，请选用校准页上相对的两个十字线。")
                        .arg(axisName));
    const double printerScale = (measured2 - measured1) / trueDistance;
    // Written as a negated test, so a NaN scale, which fails every comparison, is refused as well.
    if (!(qAbs(printerScale - 1.0) <= LargestDeviation))
        throw Error(QStringLiteral("%1方向的测量值与校准页相差太大（比例 %2 %），请检查输入的是不是对应十字线的位置（毫米）。")
                        .arg(axisName)
                        .arg(printerScale * 100.0, 0, 'f', 1));
    const double printerOffset = measured1 - true1 * printerScale;
    // Example: true 20 and 180 measured at 21 and 183 give a printer scale of 162 / 160 = 1.0125
    // and an offset of 0.75. The correction is scale 0.98765 and offset -0.7407, so map(20) =
    // 19.012, which the printer puts at 0.75 + 19.012 × 1.0125 = 20.
    return {1.0 / printerScale, -printerOffset / printerScale};
}

} // namespace

bool Calibration::isIdentity() const
{
    return qFuzzyIsNull(offsetXMm) && qFuzzyIsNull(offsetYMm)
        && qFuzzyCompare(scaleXPercent, 100.0) && qFuzzyCompare(scaleYPercent, 100.0);
}

QPointF Calibration::map(const QPointF &pageMm) const
{
    return {offsetXMm + pageMm.x() * scaleXPercent / 100.0,
            offsetYMm + pageMm.y() * scaleYPercent / 100.0};
}

void Calibration::apply(QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    const double dpiX = device ? device->logicalDpiX() : 96.0;
    const double dpiY = device ? device->logicalDpiY() : 96.0;
    // The translation comes before the scale, so the offset is not scaled and later coordinates
    // are, matching map()'s offset + page × scale.
    painter.translate(offsetXMm * dpiX / 25.4, offsetYMm * dpiY / 25.4);
    painter.scale(scaleXPercent / 100.0, scaleYPercent / 100.0);
}

bool Calibration::applyWhenPrinting(QPainter &painter) const
{
    // QPrinter reports itself as a printer whether it feeds a queue or writes a PDF file;
    // QPdfWriter (the export) and images do not.
    const QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Printer)
        return false;
    apply(painter);
    return true;
}

Calibration Calibration::fromMeasurement(const QPointF &true1, const QPointF &measured1,
                                         const QPointF &true2, const QPointF &measured2)
{
    const Axis x = correctionFor(true1.x(), measured1.x(), true2.x(), measured2.x(),
                                 QStringLiteral("横"));
    const Axis y = correctionFor(true1.y(), measured1.y(), true2.y(), measured2.y(),
                                 QStringLiteral("纵"));
    return {x.offset, y.offset, x.scale * 100.0, y.scale * 100.0};
}

} // namespace report

/*
 * Computes, checks and applies a printer's paper-feed correction. fromMeasurement turns two
 * measured crosshair positions into a scale and an offset per axis through correctionFor, then
 * runs problem() on the result so a correction outside the limits is refused. map gives where a
 * page point (mm) ends up under the correction, and apply multiplies the same correction into a
 * QPainter, converting the millimetre offset to device units; applyWhenPrinting restricts this to
 * printer devices.
 */
#include "form/calibration.h"

#include "core/error.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>

namespace report {

namespace {

constexpr double MinimumMarkDistance = 10.0; // mm; closer marks magnify measuring errors
constexpr double LargestDeviation = Calibration::LargestDeviation;

// One axis of the correction, already inverted: the scale and offset that undo the printer's own.
struct Axis
{
    double scale;  // factor
    double offset; // mm
};

// Example: marks designed at 20 and 190 and measured at 21 and 208 give s = 187 / 170 = 1.1 and o
// = 21 - 20 × 1.1 = -1, so the correction has scale 1/1.1 ≈ 0.909 and offset 1/1.1 ≈ 0.909.
Axis correctionFor(double true1, double measured1, double true2, double measured2,
                   const QString &axisName)
{
    if (!qIsFinite(true1) || !qIsFinite(measured1) || !qIsFinite(true2) || !qIsFinite(measured2))
        throw Error(QStringLiteral("%1方向的测量值不是有效的数。").arg(axisName));
    const double trueDistance = true2 - true1;
    // qAbs lets the two marks come in either order; swapping both the true and the measured values
    // leaves the scale unchanged.
    if (qAbs(trueDistance) < MinimumMarkDistance)
        throw Error(QStringLiteral("两个校准十字线在%1方向上相距太近，请选用校准页上相对的两个十字线。")
                        .arg(axisName));
    const double printerScale = (measured2 - measured1) / trueDistance;
    // The printer's scale must lie between 0.8 and 1.2 (LargestDeviation 0.2). A negative scale,
    // from measurements given in the opposite order to the true positions, fails here as well.
    if (!(qAbs(printerScale - 1.0) <= LargestDeviation))
        throw Error(QStringLiteral("%1方向的测量值与校准页相差太大（比例 %2 %），请检查输入的是不是对应十字线的位置（毫米）。")
                        .arg(axisName)
                        .arg(printerScale * 100.0, 0, 'f', 1));
    // The printer sends q to o + s × q. For page point p to land at p, the correction must give q
    // = (p - o) / s = p / s - o / s, which is the pair returned below.
    const double printerOffset = measured1 - true1 * printerScale;
    return {1.0 / printerScale, -printerOffset / printerScale};
}

} // namespace

// Fuzzy comparisons, so values that round-trip through settings with tiny errors still count as no
// correction.
bool Calibration::isIdentity() const
{
    return qFuzzyIsNull(offsetXMm) && qFuzzyIsNull(offsetYMm)
        && qFuzzyCompare(scaleXPercent, 100.0) && qFuzzyCompare(scaleYPercent, 100.0);
}

// Checks both scales before the offsets, X before Y, and returns only the first failure. The scale
// range is 100/1.2 ≈ 83.33 % to 100/0.8 = 125 %, the inverses of the printer scales
// fromMeasurement accepts. A NaN fails because qIsFinite is tested first.
QString Calibration::problem() const
{
    const auto scaleProblem = [](double percent, const QString &axis) {
        // A little room for the rounding of stored values at the ends of the range.
        if (qIsFinite(percent) && percent >= MinScalePercent - 1e-6 && percent <= MaxScalePercent + 1e-6)
            return QString();
        return QStringLiteral("%1比例 %2 % 不在 %3 % 到 %4 % 之间")
            .arg(axis)
            .arg(percent)
            .arg(MinScalePercent, 0, 'f', 2)
            .arg(MaxScalePercent, 0, 'f', 2);
    };
    const auto offsetProblem = [](double mm, double limit, const QString &axis) {
        if (qIsFinite(mm) && qAbs(mm) <= limit)
            return QString();
        return QStringLiteral("%1偏移 %2 毫米超出纸张（最多 ±%3 毫米）").arg(axis).arg(mm).arg(limit);
    };
    for (const QString &found :
         {scaleProblem(scaleXPercent, QStringLiteral("横向")), scaleProblem(scaleYPercent, QStringLiteral("纵向")),
          offsetProblem(offsetXMm, MaxOffsetXMm, QStringLiteral("横向")),
          offsetProblem(offsetYMm, MaxOffsetYMm, QStringLiteral("纵向"))}) {
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Scale first, then offset, as apply() builds it. Example: offsets (2, 0) and scales of 110 % send
// (10, 10) to (13, 11).
QPointF Calibration::map(const QPointF &pageMm) const
{
    return {offsetXMm + pageMm.x() * scaleXPercent / 100.0,
            offsetYMm + pageMm.y() * scaleYPercent / 100.0};
}

// Qt prepends each call to the transform, so translating before scaling makes a point scaled first
// and shifted second, matching map. The offset becomes device units through 25.4 mm per inch, e.g.
// 2 mm at 600 dpi is about 47.2 units. When there is no device, 96 dpi is assumed. The scale has
// no unit, so it needs no DPI.
void Calibration::apply(QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    const double dpiX = device ? device->logicalDpiX() : 96.0;
    const double dpiY = device ? device->logicalDpiY() : 96.0;
    painter.translate(offsetXMm * dpiX / 25.4, offsetYMm * dpiY / 25.4);
    painter.scale(scaleXPercent / 100.0, scaleYPercent / 100.0);
}

bool Calibration::applyWhenPrinting(QPainter &painter) const
{
    // QPrinter reports itself as a printer whether it feeds a queue or writes a PDF file;
    // QPdfWriter (the export) and images do not.
    const QPaintDevice *device = painter.device();
    // Without a device, or for any device that is not a printer, the painter is left untouched.
    if (!device || device->devType() != QInternal::Printer)
        return false;
    apply(painter);
    return true;
}

// Each axis is solved on its own, so an error names the axis. problem() runs as well, because the
// offsets can go past the sheet even when both scales pass.
Calibration Calibration::fromMeasurement(const QPointF &true1, const QPointF &measured1,
                                         const QPointF &true2, const QPointF &measured2)
{
    const Axis x = correctionFor(true1.x(), measured1.x(), true2.x(), measured2.x(),
                                 QStringLiteral("横"));
    const Axis y = correctionFor(true1.y(), measured1.y(), true2.y(), measured2.y(),
                                 QStringLiteral("纵"));
    const Calibration calibration{x.offset, y.offset, x.scale * 100.0, y.scale * 100.0};
    const QString found = calibration.problem();
    if (!found.isEmpty())
        throw Error(QStringLiteral("这组测量值得出的校正无法使用：%1。请检查输入的是不是对应十字线的位置（毫米）。")
                        .arg(found));
    return calibration;
}

} // namespace report

#pragma once

#include <QPointF>
#include <QString>

class QPainter;

namespace report {

// The correction for one printer's paper feed: a page point p (mm from the sheet's top-left
// corner) is printed at offset + scale × p. Applied on top of the page painter when printing
// only; the preview and the exports show the page as designed.
struct Calibration
{
    // What a correction may be: a printer off by more than 20 % in scale is a wrong entry
    // (fromMeasurement refuses it), and an offset beyond the calibration sheet (A4) would move
    // the whole print off the paper.
    static constexpr double LargestDeviation = 0.2;
    static constexpr double MinScalePercent = 100.0 / (1.0 + LargestDeviation);
    static constexpr double MaxScalePercent = 100.0 / (1.0 - LargestDeviation);
    static constexpr double MaxOffsetXMm = 210.0;
    static constexpr double MaxOffsetYMm = 297.0;

    double offsetXMm = 0;
    double offsetYMm = 0;
    double scaleXPercent = 100;
    double scaleYPercent = 100;

    bool isIdentity() const;
    // Empty when every value is finite and within the limits above, else what is wrong.
    QString problem() const;
    // Where the correction sends a page point (mm).
    QPointF map(const QPointF &pageMm) const;

    // Multiplies the painter's transform by the correction (device pixels from the device DPI).
    void apply(QPainter &painter) const;
    // As apply(), but only when the painter draws on a printer (a queue or a printer's PDF
    // file); true when applied. Screens, images and PDF exports stay as designed.
    bool applyWhenPrinting(QPainter &painter) const;

    // The correction from a calibration page printed without correction: the printer put the
    // marks designed at true1 and true2 (mm) at measured1 and measured2. Per axis, the printer's
    // own scale is s = measured distance / true distance and its offset o = measured1 - true1 × s;
    // the correction undoes that (scale 1/s, offset -o/s). Throws Error when the marks do not
    // differ in both directions, the measurement is far from the page or the correction would
    // break the limits above.
    static Calibration fromMeasurement(const QPointF &true1, const QPointF &measured1,
                                       const QPointF &true2, const QPointF &measured2);

    friend bool operator==(const Calibration &, const Calibration &) = default;
};

} // namespace report

/*
 * Measures text with QFontMetricsF against a one-pixel image set to 1200 dpi and converts the
 * pixel result to millimetres. fits() measures at the box's width and compares both sides with the
 * box plus ToleranceMm. printedPointSize() calls fits() at the style's size, then at each smaller
 * Step, and takes the first size that fits.
 */
#include "report/textfit.h"

#include "report/textstyle.h"

#include <QFontMetricsF>
#include <QImage>

namespace report {

namespace {

constexpr int ReferenceDpi = 1200;

// A device at a fine resolution: hinting there moves glyphs by far less than a printer dot.
const QImage &referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // A device's resolution is set in dots per metre: 1200 / 0.0254 gives about 47244.
        image.setDotsPerMeterX(qRound(ReferenceDpi / 0.0254));
        image.setDotsPerMeterY(qRound(ReferenceDpi / 0.0254));
        return image;
    }();
    return device;
}

} // namespace

QSizeF TextFit::measure(const QString &text, const TextStyle &style, double pointSize,
                        double boxWidthMm)
{
    if (text.isEmpty())
        return {};
    QFont font = style.font.toQFont();
    // The 0.1 floor keeps a zero or negative size from reaching QFont.
    font.setPointSizeF(qMax(0.1, pointSize));
    const QFontMetricsF metrics(font, &referenceDevice());
    const double pixelsPerMm = ReferenceDpi / 25.4;
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    // The height of a million pixels never limits the layout, so only the width decides where
    // lines wrap.
    const QRectF box(0, 0, qMax(0.0, boxWidthMm) * pixelsPerMm, 1e6);
    const QRectF used = metrics.boundingRect(box, flags, text);
    // At 1200 / 25.4 ≈ 47.24 pixels per mm, a run 472 pixels wide comes out as about 10 mm.
    return used.size() / pixelsPerMm;
}

bool TextFit::fits(const QString &text, const TextStyle &style, double pointSize,
                   const QSizeF &boxMm)
{
    const QSizeF used = measure(text, style, pointSize, boxMm.width());
    return used.width() <= boxMm.width() + ToleranceMm
        && used.height() <= boxMm.height() + ToleranceMm;
}

double TextFit::printedPointSize(const QString &text, const TextStyle &style, const QSizeF &boxMm)
{
    const double nominal = style.font.pointSize > 0 ? style.font.pointSize : 10.0;
    if (!style.shrinkToFit || fits(text, style, nominal, boxMm))
        return nominal;
    double size = nominal;
    // From 10 pt this tries 9.5, 9.0 … 4.0. The 1e-9 lets 4.0 still be tried when the repeated
    // subtraction lands a hair above it.
    while (size - Step >= MinimumPointSize - 1e-9) {
        size -= Step;
        if (fits(text, style, size, boxMm))
            return size;
    }
    // Reached when no size fits. A nominal size already below the minimum, such as 3 pt, stays 3.
    return qMin(nominal, MinimumPointSize);
}

} // namespace report

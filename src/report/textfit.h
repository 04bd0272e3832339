#pragma once

#include <QSizeF>
#include <QString>

namespace report {

struct TextStyle;

// Measures text the way the page painter lays it out, in millimetres and independent of the
// device: at a fixed fine resolution, so the preview, the printer and the overflow check agree on
// whether a text fits and on the size a shrink-to-fit text is printed at.
class TextFit
{
public:
    static constexpr double MinimumPointSize = 4.0;
    static constexpr double Step = 0.5;        // pt, each shrink step
    static constexpr double ToleranceMm = 0.05; // rounding of glyph advances

    // The space text takes (mm) in a box of the given width with the style's font at pointSize,
    // wrapped at the width when the style wraps words.
    static QSizeF measure(const QString &text, const TextStyle &style, double pointSize,
                          double boxWidthMm);

    // Whether text fits a box of boxMm at pointSize: its width, and its height.
    static bool fits(const QString &text, const TextStyle &style, double pointSize,
                     const QSizeF &boxMm);

    // The font size text is printed at: the style's size, or for shrink-to-fit the largest size
    // in steps of Step that fits, but never below MinimumPointSize.
    static double printedPointSize(const QString &text, const TextStyle &style,
                                   const QSizeF &boxMm);
};

} // namespace report

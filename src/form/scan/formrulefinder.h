#pragma once

#include "report/pagebackground.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QTransform>

namespace report {

// Finds the straight rules printed on a paper form (box edges, table rules) in its scan. The scan
// is first turned upright onto the page by the registration so far, so rules run along the page's
// axes; each rule's position is the centre of its stroke, measured across it to a fraction of a
// pixel. A dashed or dotted rule is one rule from its first dash to its last; a hairline that a
// coarse scan shows only as a faint grey is found by averaging along it.
class FormRuleFinder
{
public:
    struct Result
    {
        QList<FormRule> rules; // sorted: horizontal by position, then vertical by position
        // Per rule: how it leans on the page (mm across per mm along; clockwise positive for
        // horizontal rules, counter-clockwise for vertical ones).
        QList<double> leans;
        // How far the long rules still lean, degrees clockwise on the page (0 when none is long
        // enough to tell): what the registration's rotation lacks.
        double residualSkew = 0;
    };

    // Rules shorter than this are taken for strokes of the printed text.
    static constexpr double MinLength = 5.0;  // mm
    static constexpr double MaxStroke = 1.5;  // mm: wider bars are no rules

    // scan: the image (any format); pixelToPage: scan point (0, 0 at the first pixel's outer
    // corner) to page mm; pageSize: the sheet as printed, mm.
    static Result find(const QImage &scan, const QTransform &pixelToPage, const QSizeF &pageSize);

private:
    static Result findOrThrow(const QImage &scan, const QTransform &pixelToPage,
                              const QSizeF &pageSize);
};

} // namespace report

#pragma once

#include <QImage>
#include <QSizeF>
#include <QTransform>

namespace report {

// Tells from a form's print whether a placement shows it upright or upside down. Captions on a
// form start at the left of their box and leave the rest blank for what is written in: seen
// upside down, they end at the right instead. Centred text (a title, table headings) tells
// nothing and weighs nothing.
class FormOrientation
{
public:
    // +1: every caption starts at its box's left (upright); -1: every one ends at its right
    // (upside down); near 0: the print does not tell. grey: Format_Grayscale8.
    static double uprightScore(const QImage &grey, const QTransform &pixelToPage,
                               const QSizeF &pageSize);
};

} // namespace report

#pragma once

#include "report/alignment.h"
#include "report/fontspec.h"
#include "report/frame.h"

#include <QColor>

namespace report {

// How a box of text looks: shared by template objects and prepared items so the design view and
// the printed page draw text through the same code.
struct TextStyle
{
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    Frame frame;
    QColor fill; // invalid: transparent
    // Reduce the font size (down to TextFit::MinimumPointSize) until the text fits its box.
    bool shrinkToFit = false;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

} // namespace report

/*
 * Draws a slim drop-down: the arrow takes a 15-pixel strip at the trailing edge and the edit field
 * the rest inside a 2-pixel margin; other parts keep the base style.
 */
#include "datepickerstyle.h"

#include <QStyleOptionComplex>

namespace {

constexpr int ArrowWidth = 15;
constexpr int Edge = 2;

} // namespace

QRect DatePickerStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                      SubControl subControl, const QWidget *widget) const
{
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        if (subControl == SC_ComboBoxArrow)
            return visualRect(option->direction, r,
                              QRect(r.right() - ArrowWidth, r.top() + 1, ArrowWidth, r.height() - 2));
        // In the 81-pixel picker the text gets 81 − 15 − 2×2 = 62 pixels; visualRect mirrors both
        // rects for right-to-left layouts.
        if (subControl == SC_ComboBoxEditField)
            return visualRect(option->direction, r,
                              QRect(r.left() + Edge, r.top() + Edge,
                                    r.width() - ArrowWidth - 2 * Edge, r.height() - 2 * Edge));
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

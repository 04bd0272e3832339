/*
 * Estimates the centre of a text's first character inside its box, in page millimetres. Only the
 * first line counts: its width, measured with TextFit and capped at the box width, places the line
 * according to the horizontal alignment, and x is then half an em into it. y comes from the
 * vertical alignment, using half a line of 0.6 em.
 */
#include "form/firstcharacter.h"

#include "report/textfit.h"
#include "report/textstyle.h"

#include <algorithm>

namespace report {

namespace {

constexpr double MmPerPoint = 25.4 / 72.0;

} // namespace

QPointF FirstCharacter::of(const QRectF &rect, const TextStyle &style, const QString &shownText)
{
    const QRectF box = rect.normalized();
    const QString line = shownText.section(u'\n', 0, 0);
    // Example: 10 pt is about 3.53 mm.
    const double em = style.font.pointSize * MmPerPoint;
    // Half a character in from where the line starts, never past the box's middle.
    const double half = std::min(em / 2, box.width() / 2);
    const double lineWidth =
        line.isEmpty() ? 0.0
                       : std::min(box.width(), TextFit::measure(line, style, style.font.pointSize,
                                                                box.width()).width());
    double x = box.left() + half;
    switch (style.hAlign) {
    case HAlign::Left:
    // A justified line starts at the left edge, as a left-aligned one does.
    case HAlign::Justify:
        break;
    case HAlign::Center:
        // Example: a 40 mm line in a 100 mm box starting at 0 begins at 30, so x is 30 plus half
        // an em.
        x = box.center().x() - lineWidth / 2 + half;
        break;
    case HAlign::Right:
        x = box.right() - lineWidth + half;
        break;
    }
    // Capped at half the box height, so the top and bottom cases never pass the box's middle.
    const double halfLine = std::min(em * 0.6, box.height() / 2);
    double y = box.top() + halfLine;
    switch (style.vAlign) {
    case VAlign::Top:
        break;
    case VAlign::Center:
        y = box.center().y();
        break;
    case VAlign::Bottom:
        y = box.bottom() - halfLine;
        break;
    }
    // The clamp keeps x inside the box, even when the rounded measure or a narrow box would push
    // it out.
    return QPointF(std::clamp(x, box.left(), box.right()), y);
}

} // namespace report

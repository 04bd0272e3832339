#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

namespace report {

struct TextStyle;

// Where the first character of a text sits in its box (page mm): the point a person means when
// they put a field "into that box". A field is often far wider than its box (a starting layout's
// 顾客名称 runs across the sheet), so its centre may lie in a neighbouring box; its first
// character lies where the text starts printing.
class FirstCharacter
{
public:
    // The centre of the first character of shownText (the text as the design view shows it) laid
    // out in box with the style's alignment; the box's own start for an empty text.
    static QPointF of(const QRectF &box, const TextStyle &style, const QString &shownText);
};

} // namespace report

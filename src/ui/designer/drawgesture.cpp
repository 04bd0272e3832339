/*
 * Turns a press and drag on a band into one new object copied from the prototype. Points are
 * snapped relative to the band's origin, so the grid lines up with the band rather than the page;
 * move keeps m_box in scene mm for paint to show dashed, and release converts it to band mm, adds
 * the object to the document, selects it and ends the pick through finishInsert.
 */
#include "drawgesture.h"

#include "designdocument.h"
#include "designlayout.h"
#include "designscene.h"

#include <QPainter>

namespace designer {

DrawGesture::DrawGesture(DesignScene &scene, const QPointF &pressPos, int bandId,
                         const report::ReportObject &prototype)
    : DesignGesture(scene, pressPos)
    , m_bandId(bandId)
    , m_prototype(prototype)
    , m_box(pressPos, QSizeF())
{
}

QPointF DrawGesture::snapped(const QPointF &scenePoint) const
{
    // With snapping off snapStep is 0, and the point passes through the band's own coordinates
    // unchanged by the grid.
    const QPointF origin = m_scene.bandOrigin(m_bandId);
    return QPointF(DesignLayout::snap(scenePoint.x() - origin.x(), m_scene.snapStep()),
                   DesignLayout::snap(scenePoint.y() - origin.y(), m_scene.snapStep()))
        + origin;
}

void DrawGesture::move(const QPointF &pos)
{
    // Both corners are snapped again on each move, so the box always runs from the press point.
    m_box = QRectF(snapped(m_pressPos), snapped(pos));
    m_scene.update();
}

void DrawGesture::release(const QPointF &pos, bool, Qt::KeyboardModifiers)
{
    m_scene.update(); // the dashed box goes
    const QPointF origin = m_scene.bandOrigin(m_bandId);
    const bool isLine = m_prototype.type == report::ObjectType::Line;
    // The click test is in screen pixels: the mm distance times viewScale, so at 4 pixels per mm a
    // 0.5 mm wiggle counts as 2 pixels.
    const bool click = (pos - m_pressPos).manhattanLength() * m_scene.viewScale() < ClickPixels;
    report::ReportObject object = m_prototype;
    // A click keeps the prototype's size and only moves its top-left corner to the snapped press
    // point in band mm.
    if (click) {
        object.geometry.moveTo(DesignLayout::snap(m_pressPos.x() - origin.x(), m_scene.snapStep()),
                               DesignLayout::snap(m_pressPos.y() - origin.y(), m_scene.snapStep()));
    } else {
        // A line runs from the press to the release; a box is drawn from any corner.
        const QRectF box = isLine ? m_box : m_box.normalized();
        // A line's width or height may be negative here, which keeps its start at the press point.
        object.geometry = QRectF(DesignLayout::roundMm(box.left() - origin.x()),
                                 DesignLayout::roundMm(box.top() - origin.y()),
                                 DesignLayout::roundMm(box.width()), DesignLayout::roundMm(box.height()));
    }
    const int id = m_scene.document()->addObject(m_bandId, object);
    m_scene.selectObjects({id});
    m_scene.finishInsert(id);
}

void DrawGesture::paint(QPainter &painter) const
{
    // Before the first move the box has no size, so a plain click shows nothing.
    if (m_box.isNull())
        return;
    QPen outline(QColor(0, 120, 215), 1.0, Qt::DashLine);
    // A cosmetic pen stays one pixel wide at any zoom.
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    if (m_prototype.type == report::ObjectType::Line)
        painter.drawLine(m_box.topLeft(), m_box.bottomRight());
    else
        painter.drawRect(m_box.normalized());
}

} // namespace designer

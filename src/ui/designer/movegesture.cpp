#include "movegesture.h"

#include "designdocument.h"
#include "designlayout.h"
#include "designscene.h"

#include "report/report.h"

#include <algorithm>

namespace designer {

MoveGesture::MoveGesture(DesignScene &scene, const QPointF &pressPos, int anchorId,
                         const QList<int> &objectIds)
    : DesignGesture(scene, pressPos)
    , m_anchorId(anchorId)
    , m_dragId(scene.document()->newDragId())
{
    for (int id : objectIds)
        m_startGeometries.insert(id, scene.document()->report().object(id)->geometry);
}

bool MoveGesture::involves(int objectId) const
{
    return objectId == m_anchorId || m_startGeometries.contains(objectId);
}

void MoveGesture::move(const QPointF &pos)
{
    DesignDocument *document = m_scene.document();
    const QRectF anchor = m_startGeometries.value(m_anchorId);
    const int anchorBand = document->report().bandOfObject(m_anchorId);
    // The object under the pointer snaps; the others keep their distance to it.
    const QPointF shift = snappedShift(anchor.translated(m_scene.bandOrigin(anchorBand)),
                                       pos - m_pressPos, anchorBand);
    QHash<int, QRectF> geometries;
    for (auto it = m_startGeometries.begin(); it != m_startGeometries.end(); ++it) {
        QRectF g = it.value();
        g.moveTo(DesignLayout::roundMm(g.x() + shift.x()), DesignLayout::roundMm(g.y() + shift.y()));
        geometries.insert(it.key(), g);
    }
    document->changeGeometries(geometries, m_dragId, tr("移动对象"));
}

void MoveGesture::release(const QPointF &, bool moved, Qt::KeyboardModifiers modifiers)
{
    // A plain click (no drag) on one of several selected objects selects just that one.
    if (!moved && m_startGeometries.size() > 1 && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
        m_scene.selectObjects({m_anchorId});
    if (moved)
        placeInBandsUnderThem();
}

QPointF MoveGesture::snappedShift(const QRectF &startSceneRect, const QPointF &delta, int anchorBandId)
{
    // Each axis on its own: an edge near one of the form's rules sits on it, else the band
    // position snaps to the grid.
    const QRectF moved = startSceneRect.translated(delta).normalized();
    const QPointF origin = m_scene.bandOrigin(anchorBandId);
    const QPointF start = startSceneRect.topLeft();
    const double step = m_scene.snapStep();
    QPointF shift(DesignLayout::snap(start.x() - origin.x() + delta.x(), step) - (start.x() - origin.x()),
                  DesignLayout::snap(start.y() - origin.y() + delta.y(), step) - (start.y() - origin.y()));
    QList<QLineF> guides;
    if (m_scene.snapEnabled()) {
        const report::FormBoxes boxes = m_scene.formBoxes();
        const double reach = m_scene.ruleSnapDistance();
        if (const auto hit = boxes.snap(Qt::Vertical, {moved.left(), moved.right()}, moved.top(),
                                        moved.bottom(), reach)) {
            shift.setX(DesignLayout::roundMm(delta.x() + hit->offset));
            guides.append(QLineF(hit->rule.position, hit->rule.from, hit->rule.position, hit->rule.to));
        }
        if (const auto hit = boxes.snap(Qt::Horizontal, {moved.top(), moved.bottom()}, moved.left(),
                                        moved.right(), reach)) {
            shift.setY(DesignLayout::roundMm(delta.y() + hit->offset));
            guides.append(QLineF(hit->rule.from, hit->rule.position, hit->rule.to, hit->rule.position));
        }
    }
    m_scene.setGuides(guides);
    return shift;
}

void MoveGesture::placeInBandsUnderThem()
{
    DesignDocument *document = m_scene.document();
    // Where the drag left the objects, on the page.
    QHash<int, QRectF> sceneRects;
    bool crossesBands = false;
    for (auto it = m_startGeometries.begin(); it != m_startGeometries.end(); ++it) {
        const int id = it.key();
        if (!document->report().object(id))
            continue;
        const QRectF rect = m_scene.objectSceneRect(id);
        sceneRects.insert(id, rect);
        const int ownBand = document->report().bandOfObject(id);
        const int under = m_scene.bandIdAt(QPointF(std::max(rect.left(), 0.0), rect.top() + 0.001), ownBand);
        crossesBands = crossesBands || (under >= 0 && under != ownBand);
    }
    if (!crossesBands)
        return; // the drag's merged step is the whole edit
    // Into another band: the drag's own steps go, and one step takes the objects from where
    // they were to their new band and place, so undo never meets an object left outside it.
    const QList<int> selected = m_scene.selectedObjectIds();
    takeBack();
    m_scene.placeInBands(sceneRects, tr("移动对象"));
    // The moved objects got new items; they stay selected.
    m_scene.selectObjects(selected);
}

} // namespace designer

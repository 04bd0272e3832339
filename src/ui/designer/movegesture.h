// designer: dragging the selected objects, across bands too.
#pragma once

#include "designgesture.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QRectF>

namespace designer {

// Moves the selection with the object pressed on (the anchor): the anchor's edges snap to the
// form's rules, else its place to the grid, and the others keep their distance to it. Objects
// left over another band go into it when the button is let go.
class MoveGesture : public DesignGesture
{
    Q_DECLARE_TR_FUNCTIONS(MoveGesture)

public:
    MoveGesture(DesignScene &scene, const QPointF &pressPos, int anchorId, const QList<int> &objectIds);

    void move(const QPointF &pos) override;
    void release(const QPointF &pos, bool moved, Qt::KeyboardModifiers modifiers) override;
    bool involves(int objectId) const override;

private:
    // How far the anchor moves for a pointer moved by delta, snapped; shows the rules it sits on.
    QPointF snappedShift(const QRectF &startSceneRect, const QPointF &delta, int anchorBandId);
    // Objects dropped over another band move into it, in one undo step of their own.
    void placeInBandsUnderThem();

    const int m_anchorId;
    const int m_dragId;
    QHash<int, QRectF> m_startGeometries; // band mm, by object id
};

} // namespace designer

// designer: dragging one of an object's eight handles.
#pragma once

#include "designgesture.h"

#include <QCoreApplication>
#include <QRectF>

namespace designer {

// Resizes the object by the handle pressed (0 top-left, clockwise to 7 left): each moving edge
// sits on one of the form's rules when near one, else on the grid. A box stops at zero size
// instead of turning over; a line's ends may cross.
class ResizeGesture : public DesignGesture
{
    Q_DECLARE_TR_FUNCTIONS(ResizeGesture)

public:
    ResizeGesture(DesignScene &scene, const QPointF &pressPos, int objectId, int handle);

    void move(const QPointF &pos) override;
    bool involves(int objectId) const override { return objectId == m_objectId; }

private:
    // The object's geometry (band mm) after its handle moved by delta, snapped to the form's
    // rules (page mm, hence the band's origin) or the grid; shows the rules it sits on.
    QRectF resized(const QPointF &delta, bool isLine, const QPointF &bandOrigin) const;

    const int m_objectId;
    const int m_handle;
    const int m_bandId;
    const int m_dragId;
    const QRectF m_start; // band mm
};

} // namespace designer

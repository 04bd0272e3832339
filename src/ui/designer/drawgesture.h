// designer: drawing the box of a new object picked for insertion.
#pragma once

#include "designgesture.h"

#include "report/reportobject.h"

#include <QRectF>

namespace designer {

// Places the object picked with DesignScene::beginInsert in the band pressed on: a click puts
// it there with its own size, a drag draws its box from any corner (a line from the press to the
// release), on the grid. The box shows dashed while it is drawn.
class DrawGesture : public DesignGesture
{
public:
    DrawGesture(DesignScene &scene, const QPointF &pressPos, int bandId, const report::ReportObject &prototype);

    void move(const QPointF &pos) override;
    void release(const QPointF &pos, bool moved, Qt::KeyboardModifiers modifiers) override;
    void paint(QPainter &painter) const override;

private:
    QPointF snapped(const QPointF &scenePoint) const;

    const int m_bandId;
    const report::ReportObject m_prototype;
    QRectF m_box; // scene mm, from the press to the pointer
};

} // namespace designer

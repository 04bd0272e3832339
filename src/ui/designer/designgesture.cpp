#include "designgesture.h"

namespace designer {

DesignGesture::DesignGesture(DesignScene &scene, const QPointF &pressPos)
    : m_scene(scene)
    , m_pressPos(pressPos)
{
}

void DesignGesture::release(const QPointF &, bool, Qt::KeyboardModifiers)
{
}

bool DesignGesture::involves(int) const
{
    return false;
}

void DesignGesture::paint(QPainter &) const
{
}

} // namespace designer

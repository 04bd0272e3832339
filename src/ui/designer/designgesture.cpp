/*
 * Base behaviour shared by every gesture: the press records the undo index, and takeBack later
 * returns the document to it.
 */
#include "designgesture.h"

#include "designdocument.h"
#include "designscene.h"

#include <QUndoStack>

namespace designer {

DesignGesture::DesignGesture(DesignScene &scene, const QPointF &pressPos)
    : m_scene(scene)
    , m_pressPos(pressPos)
    , m_undoIndexAtPress(scene.document()->undoStack()->index())
{
}

void DesignGesture::takeBack()
{
    QUndoStack *stack = m_scene.document()->undoStack();
    // Undoes step by step back to the index recorded at the press; with no edits since then,
    // nothing is undone.
    while (stack->index() > m_undoIndexAtPress)
        stack->undo();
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

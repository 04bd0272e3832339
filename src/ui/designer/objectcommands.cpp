/*
 * Undo commands for object edits. Each changes the report only through DesignDocument's apply*
 * methods. Property changes keep the old and the new value and swap them. Add, remove and band
 * moves record where applyTakeObject took the object from, so undo puts it back at the same band
 * and index. MoveResizeObjects holds one geometry change per object as child commands, which
 * QUndoCommand's default undo and redo run together.
 */
#include "objectcommands.h"

#include "designdocument.h"

namespace designer {

ChangeObjectProperty::ChangeObjectProperty(DesignDocument *document, int objectId,
                                           report::ObjectProperty property,
                                           const QVariant &newValue, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
    , m_objectId(objectId)
    , m_property(property)
    , m_newValue(newValue)
{
    // The old value is read here, so the command must be made before the change is applied; an
    // unknown id leaves it an invalid QVariant.
    if (const report::ReportObject *object = document->report().object(objectId))
        m_oldValue = object->property(property);
}

void ChangeObjectProperty::undo()
{
    m_document->applyObjectProperty(m_objectId, m_property, m_oldValue);
}

void ChangeObjectProperty::redo()
{
    m_document->applyObjectProperty(m_objectId, m_property, m_newValue);
}

MoveResizeObjects::MoveResizeObjects(DesignDocument *document,
                                     const QHash<int, QRectF> &geometries, int dragId,
                                     const QString &text)
    : QUndoCommand(text)
    , m_dragId(dragId)
{
    // Sorted ids so that two steps of the same drag line up child by child.
    QList<int> ids = geometries.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        // Each child is parented to this command, so it is owned, undone and redone with it.
        m_changes.append(new ChangeObjectProperty(document, id, report::ObjectProperty::Geometry,
                                                  geometries.value(id), this));
    }
}

bool MoveResizeObjects::mergeWith(const QUndoCommand *other)
{
    // The cast relies on QUndoStack passing only commands whose id() equals this one's. A drag id
    // of 0 gives id -1, which never merges.
    const auto *next = static_cast<const MoveResizeObjects *>(other);
    // Steps from another drag, or over another set of objects, stay separate undo steps.
    if (next->m_dragId != m_dragId || next->m_changes.size() != m_changes.size())
        return false;
    for (int i = 0; i < m_changes.size(); ++i) {
        if (next->m_changes[i]->objectId() != m_changes[i]->objectId())
            return false;
    }
    bool noChange = true;
    for (int i = 0; i < m_changes.size(); ++i) {
        // Only the new values are taken over; the first step's old values stay. So a drag of x
        // from 10 through 12 to 15 holds old 10 and new 15, and undo returns to 10.
        m_changes[i]->setNewValue(next->m_changes[i]->newValue());
        noChange = noChange && m_changes[i]->isNoChange();
    }
    // A drag that ends where it began leaves no step behind.
    setObsolete(noChange);
    return true;
}

AddObject::AddObject(DesignDocument *document, int bandId, const report::ReportObject &object,
                     QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
    , m_bandId(bandId)
    , m_object(object)
{
}

void AddObject::undo()
{
    int bandId = 0;
    int index = 0;
    // The band and index that applyTakeObject reports are not needed, because redo appends again
    // with the same object and id.
    m_document->applyTakeObject(m_object.id, &bandId, &index);
}

void AddObject::redo()
{
    // Index -1 appends the object at the end of the band.
    m_document->applyInsertObject(m_bandId, -1, m_object);
}

RemoveObject::RemoveObject(DesignDocument *document, int objectId, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
    , m_objectId(objectId)
{
}

void RemoveObject::undo()
{
    // The band and index were filled by the last redo, so the object returns to its old position
    // in the band's order.
    m_document->applyInsertObject(m_bandId, m_index, m_object);
}

void RemoveObject::redo()
{
    // The object is taken out again on every redo, so undo reinserts it as it was when it was
    // removed.
    m_object = m_document->applyTakeObject(m_objectId, &m_bandId, &m_index);
}

MoveObjectToBand::MoveObjectToBand(DesignDocument *document, int objectId, int bandId,
                                   const QRectF &geometry, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
    , m_objectId(objectId)
    , m_newBandId(bandId)
    , m_newGeometry(geometry)
{
}

void MoveObjectToBand::undo()
{
    int bandId = 0;
    int index = 0;
    report::ReportObject object = m_document->applyTakeObject(m_objectId, &bandId, &index);
    // The geometry it had in the new band is replaced by the one recorded in redo before it
    // returns to its old band and index.
    object.geometry = m_oldGeometry;
    m_document->applyInsertObject(m_oldBandId, m_oldIndex, object);
}

void MoveObjectToBand::redo()
{
    // Old band, index and geometry are recorded on every redo, so a redo after an undo records
    // them afresh.
    report::ReportObject object = m_document->applyTakeObject(m_objectId, &m_oldBandId, &m_oldIndex);
    m_oldGeometry = object.geometry;
    object.geometry = m_newGeometry;
    m_document->applyInsertObject(m_newBandId, -1, object);
}

} // namespace designer

#pragma once

#include "report/reportobject.h"

#include <QUndoCommand>
#include <QVariant>

namespace designer {

class DesignDocument;

// Undo ids of the commands that merge.
enum CommandId { MoveResizeCommandId = 1001, BandHeightCommandId = 1002 };

// Changes one property of one object: keeps the old and the new value and swaps them.
class ChangeObjectProperty : public QUndoCommand
{
public:
    ChangeObjectProperty(DesignDocument *document, int objectId, report::ObjectProperty property,
                         const QVariant &newValue, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

    int objectId() const { return m_objectId; }
    report::ObjectProperty property() const { return m_property; }
    QVariant newValue() const { return m_newValue; }
    void setNewValue(const QVariant &value) { m_newValue = value; }
    bool isNoChange() const { return m_oldValue == m_newValue; }

private:
    DesignDocument *m_document;
    int m_objectId;
    report::ObjectProperty m_property;
    QVariant m_oldValue;
    QVariant m_newValue;
};

// Moves or resizes several objects as one step: one ChangeObjectProperty (geometry) per object.
// The steps of one mouse drag share a drag id and merge into one undo step.
class MoveResizeObjects : public QUndoCommand
{
public:
    MoveResizeObjects(DesignDocument *document, const QHash<int, QRectF> &geometries, int dragId,
                      const QString &text);

    int id() const override { return m_dragId != 0 ? MoveResizeCommandId : -1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    int m_dragId;
    QList<ChangeObjectProperty *> m_changes; // children, owned by this command
};

// Adds one object to a band (at an index, appended by default); undo takes it out again.
class AddObject : public QUndoCommand
{
public:
    AddObject(DesignDocument *document, int bandId, const report::ReportObject &object,
              QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_bandId;
    report::ReportObject m_object; // carries its id, fixed when the command is made
};

// Removes one object; undo puts it back at its old place in its band.
class RemoveObject : public QUndoCommand
{
public:
    RemoveObject(DesignDocument *document, int objectId, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_objectId;
    int m_bandId = -1;
    int m_index = -1;
    report::ReportObject m_object;
};

// Moves one object into another band at a new geometry (a drag that ends over another band);
// undo puts it back in its old band, at its old place and geometry. The id stays the same.
class MoveObjectToBand : public QUndoCommand
{
public:
    MoveObjectToBand(DesignDocument *document, int objectId, int bandId, const QRectF &geometry,
                     QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_objectId;
    int m_newBandId;
    QRectF m_newGeometry;
    int m_oldBandId = -1;
    int m_oldIndex = -1;
    QRectF m_oldGeometry;
};

} // namespace designer

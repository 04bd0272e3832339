#pragma once

#include <QGraphicsScene>
#include <QHash>
#include <QPointer>

namespace report {
struct Band;
struct Page;
struct ReportObject;
}

namespace designer {

class BandItem;
class DesignDocument;
class FieldValues;
class ObjectItem;
class PageItem;

// The page being designed, in millimetres (one scene unit is one mm, the paper's top-left corner
// at the origin). Listens to the document and keeps one item per band and object; turns mouse
// gestures (move, resize with handles, band edge drags, field drops) into document edits.
class DesignScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit DesignScene(DesignDocument *document, QObject *parent = nullptr);
    ~DesignScene() override;

    DesignDocument *document() const { return m_document; }
    int pageIndex() const { return 0; }
    const report::Page *page() const;

    // Where bands and objects are, in scene mm.
    QRectF bandSceneRect(int bandId) const;
    QRectF objectSceneRect(int objectId) const;
    QPointF bandOrigin(int bandId) const { return bandSceneRect(bandId).topLeft(); }
    int bandIdAt(const QPointF &scenePos) const; // -1 when none

    ObjectItem *objectItem(int objectId) const { return m_objectItems.value(objectId); }
    BandItem *bandItem(int bandId) const { return m_bandItems.value(bandId); }

    // Selection of objects in the order they were selected (those of one rubber band in the
    // order of the template); align and same-size take the first as their measure.
    QList<int> selectedObjectIds() const;
    void selectObjects(const QList<int> &objectIds);
    // The band new objects go into: the band of the selection, else the band last clicked,
    // else the first band; -1 when the page has no band.
    int currentBandId() const;
    void setCurrentBandId(int bandId) { m_currentBandId = bandId; }

    // View settings the items read when they paint.
    bool gridVisible() const { return m_gridVisible; }
    void setGridVisible(bool visible);
    bool snapEnabled() const { return m_snap; }
    void setSnapEnabled(bool snap) { m_snap = snap; }
    double gridStep() const { return m_gridStep; }
    void setGridStep(double step);
    double snapStep() const { return m_snap ? m_gridStep : 0.0; }
    // Pixels per mm of the view, so handles and hit margins keep their size on screen.
    double viewScale() const { return m_viewScale; }
    void setViewScale(double pixelsPerMm);
    // With values set, field expressions show the stored receipt's data instead of the text
    // as written; nullptr shows the expressions.
    void setFieldValues(const FieldValues *values);
    const FieldValues *fieldValues() const { return m_fieldValues; }

    // What an object looks like on the page: the object itself or, when data is shown, a copy
    // with its fields filled in.
    report::ReportObject displayedObject(const report::ReportObject &object) const;

    // Keyboard edits of the selection: move by (dx, dy) or resize by (dw, dh), in mm.
    void nudgeSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);

    // Lines the selected objects up with the first selected one (page coordinates, so objects
    // in different bands line up too), or gives them its width or height; one undo step.
    enum class Align { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre };
    void alignSelection(Align align);
    void sameSizeSelection(bool width, bool height);

    // Escape during a mouse drag: puts back what the drag changed and ends it. False when no
    // drag is under way.
    bool cancelGesture();

    // The text a field drop creates.
    static QString fieldExpression(const QString &dataset, const QString &field);
    static constexpr const char *FieldMimeType = "application/x-piaoju-field";

Q_SIGNALS:
    void currentBandChanged(int bandId);
    // A double click on an object: the window opens its text for editing.
    void editRequested(int objectId);
    // A double click on a band's label: the window opens the band's settings.
    void bandEditRequested(int bandId);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    enum class Gesture { None, Move, Resize, BandHeight };

    void updateSelectionOrder();
    void moveIntoBandsUnderObjects();
    void rebuild();
    void relayout();
    void addObjectItem(int objectId);
    void removeObjectItem(int objectId);
    ObjectItem *topObjectAt(const QPointF &scenePos) const;
    int handleAt(const QPointF &scenePos, int *objectId) const;
    int bandEdgeAt(const QPointF &scenePos) const;
    void updateHoverCursor(const QPointF &scenePos);
    void setViewCursor(Qt::CursorShape shape);
    QRectF resizedGeometry(const QRectF &start, int handle, const QPointF &delta,
                           bool isLine) const;

    DesignDocument *m_document;
    PageItem *m_pageItem = nullptr;
    QHash<int, BandItem *> m_bandItems;
    QHash<int, ObjectItem *> m_objectItems;
    QList<int> m_selectionOrder;
    int m_currentBandId = -1;
    bool m_gridVisible = true;
    bool m_snap = true;
    double m_gridStep = 1.0;
    double m_viewScale = 4.0;
    const FieldValues *m_fieldValues = nullptr;

    // The gesture under way.
    Gesture m_gesture = Gesture::None;
    int m_dragId = 0;
    bool m_moved = false;
    int m_undoIndexAtPress = 0;
    QPointF m_pressPos;
    int m_anchorId = 0;
    int m_handle = -1;
    int m_bandId = -1;
    double m_startHeight = 0.0;
    QHash<int, QRectF> m_startGeometries;
};

} // namespace designer

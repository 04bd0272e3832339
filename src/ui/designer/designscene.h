#pragma once

#include "form/formboxes.h"
#include "form/formrows.h"
#include "report/reportobject.h"

#include <QGraphicsScene>
#include <QHash>
#include <QLineF>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <optional>

namespace report {
struct Band;
struct Page;
struct ReportObject;
}

namespace designer {

class BandItem;
class DesignDocument;
class DesignGesture;
class FieldValues;
class ObjectItem;
class PageItem;

// The page being designed, in millimetres (one scene unit is one mm, the paper's top-left corner
// at the origin). Listens to the document and keeps one item per band and object; a left press
// starts the gesture it means (designgesture.h: move, resize by a handle, a band's edge, drawing
// a new object), which turns the drag into document edits; field drops add text objects.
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
    // The band under a point: by its label left of the paper, else by its strip (where strips
    // overlap the preferred band, else the current one, wins). -1 when none.
    int bandIdAt(const QPointF &scenePos, int preferredBandId = -1) const;
    QRectF bandLabelRect(int bandId) const;

    ObjectItem *objectItem(int objectId) const { return m_objectItems.value(objectId); }
    BandItem *bandItem(int bandId) const { return m_bandItems.value(bandId); }

    // Selection of objects in the order they were selected (those of one rubber band in the
    // order of the template); align and same-size take the first as their measure.
    QList<int> selectedObjectIds() const;
    void selectObjects(const QList<int> &objectIds);
    // The band new objects go into: the band of the selection, else the band last clicked,
    // else the first band; -1 when the page has no band.
    int currentBandId() const;
    void setCurrentBandId(int bandId);
    // The band the operator picked (by its label or a click on its empty area) while no object
    // is selected: the band 属性 shows. -1 when objects are selected or no band was picked.
    int selectedBandId() const;

    // View settings the items read when they paint.
    bool gridVisible() const { return m_gridVisible; }
    void setGridVisible(bool visible);
    bool snapEnabled() const { return m_snap; }
    void setSnapEnabled(bool snap) { m_snap = snap; }
    double gridStep() const { return m_gridStep; }
    void setGridStep(double step);
    double snapStep() const { return m_snap ? m_gridStep : 0.0; }
    // How close (mm) an edge must come to one of the form's rules to snap to it: about 1 mm on
    // screen at 100 %, so the view sets it from its zoom.
    double ruleSnapDistance() const { return m_ruleSnapDistance; }
    void setRuleSnapDistance(double mm) { m_ruleSnapDistance = mm; }
    // The rules of the scanned form under the page (empty without a scan).
    report::FormBoxes formBoxes() const;
    // The guide lines shown while an edge sits snapped to a rule (scene mm); gestures set them.
    const QList<QLineF> &snapGuides() const { return m_guides; }
    void setGuides(const QList<QLineF> &guides);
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

    // Escape during a mouse drag: puts back what the drag changed and ends it; also drops an
    // object waiting to be drawn. False when there was nothing to cancel.
    bool cancelGesture();

    // Insert by drawing: the next click on a band places prototype there with its size, a drag
    // draws its box (a line from the press to the release). One object per pick.
    void beginInsert(const report::ReportObject &prototype);
    bool insertPending() const { return m_insertPrototype.has_value(); }
    // The object picked is drawn (objectId) or the pick dropped (-1): the pick ends and the
    // window hears of it (insertFinished).
    void finishInsert(int objectId);

    // Objects to their places on the page (scene mm): each into the band under its top-left
    // corner (its own band while that still holds it), in one undo step named text.
    void placeInBands(const QHash<int, QRectF> &sceneRects, const QString &text);

    // Fits the selected text object inside the form's box around point (page mm), less the
    // padding; it moves into the band under its new place. A field of a master data band whose
    // box is the first of equally spaced rows fits the whole band to the rows instead (see
    // fitBandToRows). False when no box is there or no single text object is selected; true
    // when fitted or when the fit was refused (fitReported says why).
    bool fitSelectionToBox(const QPointF &scenePos);
    // The same for the box under the selected object's first character (the menu command): the
    // box where its text starts, which a wide field's centre may lie far from.
    bool fitSelectionToItsBox();
    // The master data band of objectId fitted to the table's rows (report::ItemBandFit): its
    // top onto the first row, its height to the pitch, its fields into their columns' boxes,
    // one undo step. Reports the outcome through fitReported.
    void fitBandToRows(int objectId, const QPointF &scenePos, const report::FormRows::Table &table);
    // The item lines a receipt holds, which a fitted band's rows should take.
    static int itemLines();

    // The text a field drop creates.
    static QString fieldExpression(const QString &dataset, const QString &field);
    static constexpr const char *FieldMimeType = "application/x-piaoju-field";

Q_SIGNALS:
    void currentBandChanged(int bandId);
    // A double click on an object: the window opens its text for editing.
    void editRequested(int objectId);
    // What a fit into the form's boxes did (a band fitted to rows), or why it did nothing
    // (refused: rows not equally spaced, no band above …), for the operator to read.
    void fitReported(const QString &message, bool refused);
    // An object drawn after beginInsert, or the pick cancelled (objectId -1).
    void insertFinished(int objectId);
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
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void updateSelectionOrder();
    // Calls the gesture under way; when its edit rebuilt the page or removed its objects, the
    // gesture ends afterwards, not while it is still running.
    template <typename Call>
    void withGesture(Call call);
    void endGesture();
    void rebuild();
    void relayout();
    void addObjectItem(int objectId);
    void removeObjectItem(int objectId);
    ObjectItem *topObjectAt(const QPointF &scenePos) const;
    int handleAt(const QPointF &scenePos, int *objectId) const;
    int bandEdgeAt(const QPointF &scenePos) const;
    void updateHoverCursor(const QPointF &scenePos);
    void setViewCursor(Qt::CursorShape shape);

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
    double m_ruleSnapDistance = 1.0;
    QList<QLineF> m_guides;
    std::optional<report::ReportObject> m_insertPrototype;
    QList<int> m_selectionAtPress; // a double click on empty paper still knows the selection
    QElapsedTimer m_pressClock;    // since the last press: tells a double click's second press
    QPointF m_lastPressPos;
    const FieldValues *m_fieldValues = nullptr;

    // The gesture under way, from a left press to its release.
    std::unique_ptr<DesignGesture> m_gesture;
    bool m_gestureRunning = false; // inside one of its calls (withGesture)
    bool m_gestureEnded = false;   // ended by an edit while it ran: goes when the call returns
    bool m_moved = false;
};

} // namespace designer

/*
 * Mirrors the current page of a DesignDocument as graphics items: one PageItem, a BandItem per
 * band and an ObjectItem per object. The items are rebuilt or synced as the document signals its
 * changes. A left press picks one gesture held in m_gesture: draw for a pending insert, resize on
 * a handle, drag a band edge, or move. Later moves and the release go to that gesture. Every
 * change goes back through the document's methods, never straight to the items. The scene keeps
 * its own selection order next to Qt's, so the first object chosen anchors align and same-size.
 * Double clicks over a scanned form's boxes fit text into a box or a band onto table rows, and
 * fields dropped from outside become new texts.
 */
#include "designscene.h"

#include "barcodesample.h"

#include "bandedgegesture.h"
#include "designdocument.h"
#include "designitems.h"
#include "designlayout.h"
#include "drawgesture.h"
#include "fieldvalues.h"
#include "movegesture.h"
#include "resizegesture.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "form/firstcharacter.h"
#include "form/itembandfit.h"
#include "report/report.h"
#include "report/textexpression.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace designer {

namespace {

// Handle sizes are set in screen pixels and divided by m_viewScale to get mm. For example, 7 px at
// 3.5 px/mm is 2 mm.
constexpr double HandlePixels = 7.0;    // handle size on screen
constexpr double EdgeGripPixels = 4.0;  // how close to a band's height edge a drag grabs it
// The size in mm of a text created by dropping a field.
constexpr double DefaultFieldWidth = 30.0;
constexpr double DefaultTextHeight = 5.0;

} // namespace

DesignScene::DesignScene(DesignDocument *document, QObject *parent)
    : QGraphicsScene(parent)
    , m_document(document)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
    // Ids with no item are ignored, since only objects of this page have one.
    connect(document, &DesignDocument::objectChanged, this, [this](int id) {
        if (ObjectItem *item = m_objectItems.value(id))
            item->sync();
    });
    connect(document, &DesignDocument::objectAdded, this, &DesignScene::addObjectItem);
    connect(document, &DesignDocument::objectRemoved, this, &DesignScene::removeObjectItem);
    // A band change only moves existing items, while a page change discards and recreates them
    // all.
    connect(document, &DesignDocument::bandChanged, this, &DesignScene::relayout);
    connect(document, &DesignDocument::pageChanged, this, &DesignScene::rebuild);
    // Handles show only for a single selection, so every item may need a repaint.
    connect(this, &QGraphicsScene::selectionChanged, this, [this] {
        updateSelectionOrder();
        update();
    });
    rebuild();
}

DesignScene::~DesignScene()
{
    // The items go while this scene is still whole: nobody hears of their selection ending.
    m_objectItems.clear();
    // Signals are blocked so that clear() emits no selectionChanged to the lambda above, which
    // would read the item tables.
    m_bandItems.clear();
    blockSignals(true);
    clear();
}

const report::Page *DesignScene::page() const
{
    const report::Report &report = m_document->report();
    // Returns null when pageIndex lies past the report's last page. Every caller checks for this.
    return report.pageCount() > pageIndex() ? &report.page(pageIndex()) : nullptr;
}

QRectF DesignScene::bandSceneRect(int bandId) const
{
    const report::Page *p = page();
    if (!p)
        return {};
    const int index = p->indexOfBand(bandId);
    return index >= 0 ? DesignLayout::bandRect(*p, index) : QRectF();
}

QRectF DesignScene::objectSceneRect(int objectId) const
{
    const report::ReportObject *object = m_document->report().object(objectId);
    if (!object)
        return {};
    // Object geometry is stored relative to its band, so adding the band's origin gives scene mm.
    return object->geometry.translated(bandOrigin(m_document->report().bandOfObject(objectId)));
}

int DesignScene::bandIdAt(const QPointF &scenePos, int preferredBandId) const
{
    const report::Page *p = page();
    if (!p)
        return -1;
    // Negative x is the label column. A label there names its band directly, even where strips
    // overlap on the paper.
    if (scenePos.x() < 0.0) {
        const int label = DesignLayout::labelAt(*p, scenePos);
        if (label >= 0)
            return p->bands[label].id;
    }
    int preferred = p->indexOfBand(preferredBandId);
    // With no preferred band given, the current band wins overlaps, so clicks stay in the band
    // being worked on.
    if (preferred < 0)
        preferred = p->indexOfBand(m_currentBandId);
    const int index = DesignLayout::bandAt(*p, scenePos.y(), preferred);
    return index >= 0 ? p->bands[index].id : -1;
}

QRectF DesignScene::bandLabelRect(int bandId) const
{
    const report::Page *p = page();
    if (!p)
        return {};
    const int index = p->indexOfBand(bandId);
    return index >= 0 ? DesignLayout::labelRect(*p, index) : QRectF();
}

report::FormBoxes DesignScene::formBoxes() const
{
    const report::Page *p = page();
    // Without a scanned form there are no rules, so boxAt finds nothing.
    return report::FormBoxes(p && !p->background.isEmpty() ? p->background.rules
                                                           : QList<report::FormRule>());
}

QList<int> DesignScene::selectedObjectIds() const
{
    QList<int> ids;
    // Walking m_selectionOrder returns ids in the order they were chosen. The first id is the
    // anchor that alignSelection and sameSizeSelection measure against.
    for (int id : m_selectionOrder) {
        ObjectItem *item = m_objectItems.value(id);
        if (item && item->isSelected())
            ids.append(id);
    }
    return ids;
}

void DesignScene::updateSelectionOrder()
{
    // Deselected ids are dropped first. Newly selected ones are then appended in template order
    // (band by band), so a rubber-band pick gets page order while earlier picks keep their places.
    m_selectionOrder.removeIf([this](int id) {
        ObjectItem *item = m_objectItems.value(id);
        return !item || !item->isSelected();
    });
    const report::Page *p = page();
    if (!p)
        return;
    for (const report::Band &band : p->bands) {
        for (const report::ReportObject &object : band.objects) {
            ObjectItem *item = m_objectItems.value(object.id);
            if (item && item->isSelected() && !m_selectionOrder.contains(object.id))
                m_selectionOrder.append(object.id);
        }
    }
}

void DesignScene::selectObjects(const QList<int> &objectIds)
{
    // Without the blocker, each setSelected would fire selectionChanged, and updateSelectionOrder
    // would re-sort the ids into template order. Blocking keeps the caller's order, and a single
    // signal follows at the end.
    QSignalBlocker blocker(this);
    clearSelection();
    m_selectionOrder.clear();
    for (int id : objectIds) {
        if (ObjectItem *item = m_objectItems.value(id)) {
            item->setSelected(true);
            m_selectionOrder.append(id);
        }
    }
    blocker.unblock();
    Q_EMIT selectionChanged();
}

int DesignScene::currentBandId() const
{
    const QList<int> selected = selectedObjectIds();
    // With objects selected, the current band is the band of the first selected object.
    if (!selected.isEmpty())
        return m_document->report().bandOfObject(selected.first());
    const report::Page *p = page();
    if (!p || p->bands.isEmpty())
        return -1;
    // m_currentBandId may name a band no longer on this page, so the first band is used instead.
    if (p->indexOfBand(m_currentBandId) >= 0)
        return m_currentBandId;
    return p->bands.first().id;
}

void DesignScene::setCurrentBandId(int bandId)
{
    if (bandId == m_currentBandId)
        return;
    m_currentBandId = bandId;
    for (BandItem *band : std::as_const(m_bandItems))
        band->sync();
    Q_EMIT currentBandChanged(bandId);
}

int DesignScene::selectedBandId() const
{
    const report::Page *p = page();
    // A band counts as selected only while no object is selected.
    if (!p || !selectedObjectIds().isEmpty() || p->indexOfBand(m_currentBandId) < 0)
        return -1;
    return m_currentBandId;
}

void DesignScene::setGridVisible(bool visible)
{
    m_gridVisible = visible;
    update();
}

void DesignScene::setGridStep(double step)
{
    // A zero or negative step falls back to 1 mm, so snapping never divides by zero.
    m_gridStep = step > 0.0 ? step : 1.0;
    update();
}

void DesignScene::setViewScale(double pixelsPerMm)
{
    // A zero, negative or unchanged scale is ignored, and so is the costly resync of every item.
    if (pixelsPerMm <= 0.0 || pixelsPerMm == m_viewScale)
        return;
    m_viewScale = pixelsPerMm;
    // Handles keep their size on screen, so the items' bounds change with the zoom.
    for (ObjectItem *item : std::as_const(m_objectItems))
        item->sync();
}

void DesignScene::setFieldValues(const FieldValues *values)
{
    m_fieldValues = values;
    update();
}

report::ReportObject DesignScene::displayedObject(const report::ReportObject &object) const
{
    if (object.type == report::ObjectType::Barcode)
        return BarcodeSample::displayed(object, m_fieldValues);
    if (object.type != report::ObjectType::Text)
        return object;
    // A text without fields is shown exactly as stored.
    const report::TextExpression expression = report::TextExpression::parse(object.text);
    if (!expression.hasFields())
        return object;
    // A field shows as a short label on one line (its value with data shown); the whole
    // expression stays in the tooltip and the property panel.
    report::ReportObject shown = object;
    // With data loaded, each field shows its resolved value. Without data, each field or function
    // segment shows its field name between « and », and literal text stays as written.
    if (m_fieldValues) {
        shown.text = m_fieldValues->resolve(object.text, object.format);
    } else {
        shown.text.clear();
        for (const report::TextExpression::Segment &segment : expression.segments()) {
            if (segment.isField || segment.isFunction())
                shown.text += QStringLiteral("«%1»").arg(segment.field);
            else
                shown.text += segment.text;
        }
    }
    // Wrapping and shrinking are off so the label stays on one line at full size.
    shown.style.wordWrap = false;
    shown.style.shrinkToFit = false;
    return shown;
}

void DesignScene::nudgeSelection(double dx, double dy)
{
    QHash<int, QRectF> geometries;
    for (int id : selectedObjectIds()) {
        QRectF g = m_document->report().object(id)->geometry;
        // The move is applied to the band-relative geometry and rounded to 0.01 mm, so repeated
        // nudges do not collect float error.
        g.moveTo(DesignLayout::roundMm(g.x() + dx), DesignLayout::roundMm(g.y() + dy));
        geometries.insert(id, g);
    }
    m_document->changeGeometries(geometries, 0, tr("移动对象"));
}

void DesignScene::resizeSelection(double dw, double dh)
{
    QHash<int, QRectF> geometries;
    for (int id : selectedObjectIds()) {
        const report::ReportObject *object = m_document->report().object(id);
        QRectF g = object->geometry;
        const bool isLine = object->type == report::ObjectType::Line;
        double w = DesignLayout::roundMm(g.width() + dw);
        double h = DesignLayout::roundMm(g.height() + dh);
        // Lines keep negative sizes, which give their direction. Other objects stop at zero.
        if (!isLine) {
            w = std::max(0.0, w);
            h = std::max(0.0, h);
        }
        g.setSize(QSizeF(w, h));
        geometries.insert(id, g);
    }
    m_document->changeGeometries(geometries, 0, tr("改变对象大小"));
}

void DesignScene::alignSelection(Align align)
{
    const QList<int> ids = selectedObjectIds();
    if (ids.size() < 2)
        return;
    // Edges are compared in scene mm because the objects may sit in different bands. The shift
    // then applies unchanged to each band-relative geometry. For example, anchor left 20 and
    // object left 35 give a shift of −15.
    const QRectF anchor = objectSceneRect(ids.first());
    QHash<int, QRectF> geometries;
    for (int id : ids.mid(1)) {
        const QRectF current = objectSceneRect(id);
        QPointF shift;
        switch (align) {
        case Align::Left: shift.setX(anchor.left() - current.left()); break;
        case Align::Right: shift.setX(anchor.right() - current.right()); break;
        case Align::Top: shift.setY(anchor.top() - current.top()); break;
        case Align::Bottom: shift.setY(anchor.bottom() - current.bottom()); break;
        case Align::HorizontalCentre: shift.setX(anchor.center().x() - current.center().x()); break;
        case Align::VerticalCentre: shift.setY(anchor.center().y() - current.center().y()); break;
        }
        QRectF g = m_document->report().object(id)->geometry;
        g.moveTo(DesignLayout::roundMm(g.x() + shift.x()), DesignLayout::roundMm(g.y() + shift.y()));
        geometries.insert(id, g);
    }
    m_document->changeGeometries(geometries, 0, tr("对齐"));
}

void DesignScene::sameSizeSelection(bool width, bool height)
{
    const QList<int> ids = selectedObjectIds();
    if (ids.size() < 2)
        return;
    // Only the chosen dimensions are copied from the anchor. Positions stay where they are.
    const QSizeF size = m_document->report().object(ids.first())->geometry.size();
    QHash<int, QRectF> geometries;
    for (int id : ids.mid(1)) {
        QRectF g = m_document->report().object(id)->geometry;
        if (width)
            g.setWidth(size.width());
        if (height)
            g.setHeight(size.height());
        geometries.insert(id, g);
    }
    m_document->changeGeometries(geometries, 0, tr("相同大小"));
}

QString DesignScene::fieldExpression(const QString &dataset, const QString &field)
{
    // For example, dataset Orders and field Qty give [Orders."Qty"].
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

void DesignScene::rebuild()
{
    // The selection is saved as ids, so it can be restored on the new items below.
    const QList<int> selected = selectedObjectIds();
    // Any running gesture refers to items about to be deleted, so it ends here.
    endGesture();
    // The item tables go first: removing items announces selection changes, and the listeners
    // must not meet deleted items.
    m_bandItems.clear();
    m_objectItems.clear();
    m_pageItem = nullptr;
    {
        QSignalBlocker blocker(this);
        // Blocked so the removals announce no selection change while the tables are empty.
        clear();
    }
    const report::Page *p = page();
    if (!p)
        return;
    m_pageItem = new PageItem(this);
    addItem(m_pageItem);
    for (const report::Band &band : p->bands) {
        auto *bandItem = new BandItem(this, band.id);
        m_bandItems.insert(band.id, bandItem);
        addItem(bandItem);
        for (const report::ReportObject &object : band.objects)
            addObjectItem(object.id);
    }
    // Items are created at no particular place, and relayout syncs them all to their geometry. Ids
    // that no longer exist are skipped by selectObjects.
    relayout();
    selectObjects(selected);
}

void DesignScene::relayout()
{
    if (m_pageItem)
        m_pageItem->sync();
    for (BandItem *item : std::as_const(m_bandItems))
        item->sync();
    for (ObjectItem *item : std::as_const(m_objectItems))
        item->sync();
    // Room around the paper for the band labels and a little air.
    if (const report::Page *p = page()) {
        // The scene reaches the lower of the paper's bottom and the lowest strip, since strips may
        // run past the paper. Two label lanes reserve 60 mm, so the scene starts at x −68.
        double bottom = p->size().height();
        for (int i = 0; i < p->bands.size(); ++i)
            bottom = std::max(bottom, DesignLayout::bandRect(*p, i).bottom());
        const double labels = DesignLayout::laneCount(*p) * DesignLayout::LabelWidth;
        setSceneRect(QRectF(-labels - 8.0, -8.0, p->size().width() + labels + 16.0,
                            bottom + 16.0));
    }
}

void DesignScene::addObjectItem(int objectId)
{
    // A second add for the same id is ignored, so a signal arriving after rebuild creates no twin
    // item.
    if (m_objectItems.contains(objectId))
        return;
    auto *item = new ObjectItem(this, objectId);
    m_objectItems.insert(objectId, item);
    addItem(item);
    item->sync();
}

void DesignScene::removeObjectItem(int objectId)
{
    // take() removes the entry before the delete, so nothing finds a dangling pointer. A gesture
    // working on this object ends with it.
    delete m_objectItems.take(objectId);
    if (m_gesture && m_gesture->involves(objectId))
        endGesture();
}

ObjectItem *DesignScene::topObjectAt(const QPointF &scenePos) const
{
    // Descending order lists the topmost item first. Page and band items are skipped.
    const QList<QGraphicsItem *> found = items(scenePos, Qt::IntersectsItemShape,
                                               Qt::DescendingOrder);
    for (QGraphicsItem *item : found) {
        if (item->type() == ObjectItemType)
            return static_cast<ObjectItem *>(item);
    }
    return nullptr;
}

int DesignScene::handleAt(const QPointF &scenePos, int *objectId) const
{
    const QList<int> selected = selectedObjectIds();
    // Handles exist only for a single selection, matching what ObjectItem draws.
    if (selected.size() != 1)
        return -1;
    const double size = HandlePixels / m_viewScale;
    const QList<QRectF> handles = ObjectItem::handleRects(objectSceneRect(selected.first()), size);
    for (int i = 0; i < handles.size(); ++i) {
        // Each handle's hit area grows by a quarter of its size on every side. For example, a 2 mm
        // handle is hit within a 3 mm square.
        if (handles[i].adjusted(-size / 4, -size / 4, size / 4, size / 4).contains(scenePos)) {
            *objectId = selected.first();
            return i;
        }
    }
    return -1;
}

int DesignScene::bandEdgeAt(const QPointF &scenePos) const
{
    const report::Page *p = page();
    if (!p)
        return -1;
    const double grip = EdgeGripPixels / m_viewScale;
    // In the label column only the band's own label grips, so overlapping bands each keep
    // their edge; over the paper the last band in template order wins.
    if (scenePos.x() < 0.0) {
        // In the label column the grip is at least half of LabelGripPixels. At 2 px/mm that is 2.5
        // mm, against 2 mm on the paper.
        const double labelGrip =
            std::max(grip, DesignLayout::LabelGripPixels / 2 / m_viewScale);
        // Searching from the last band makes the later band win where edges coincide.
        for (int i = p->bands.size() - 1; i >= 0; --i) {
            const QRectF label = DesignLayout::labelRect(*p, i);
            if (scenePos.x() >= label.left() && scenePos.x() <= label.right() + 1.0
                && std::abs(scenePos.y() - DesignLayout::gripY(*p, i)) <= labelGrip)
                return p->bands[i].id;
        }
        return -1;
    }
    for (int i = p->bands.size() - 1; i >= 0; --i) {
        const QRectF rect = DesignLayout::bandRect(*p, i);
        if (scenePos.x() <= rect.right()
            && std::abs(scenePos.y() - DesignLayout::gripY(*p, i)) <= grip)
            return p->bands[i].id;
    }
    return -1;
}

void DesignScene::setViewCursor(Qt::CursorShape shape)
{
    for (QGraphicsView *view : views())
        view->viewport()->setCursor(shape);
}

void DesignScene::updateHoverCursor(const QPointF &scenePos)
{
    // Indexed like ObjectItem::handleRects: diagonal arrows for the corners, straight ones for the
    // sides.
    static const Qt::CursorShape handleCursors[8] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // While an insert is pending, the cursor only shows whether a press here can start drawing.
    if (insertPending()) {
        setViewCursor(bandIdAt(scenePos) >= 0 ? Qt::CrossCursor : Qt::ForbiddenCursor);
        return;
    }
    int objectId = 0;
    const int handle = handleAt(scenePos, &objectId);
    if (handle >= 0)
        setViewCursor(handleCursors[handle]);
    else if (topObjectAt(scenePos))
        setViewCursor(Qt::SizeAllCursor);
    else if (bandEdgeAt(scenePos) >= 0)
        setViewCursor(Qt::SplitVCursor);
    else
        setViewCursor(Qt::ArrowCursor);
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A new press drops any gesture left over from a press that never got its release.
    m_gesture.reset();
    m_moved = false;
    if (event->button() != Qt::LeftButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    const QPointF pos = event->scenePos();
    // The selection before a double click is the one before its first press: the second press
    // of the pair (which the platform sends before the double click) keeps it.
    const bool secondPress = m_pressClock.isValid()
        && m_pressClock.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && QLineF(pos, m_lastPressPos).length() * m_viewScale <= ClickPixels * 2;
    if (!secondPress)
        m_selectionAtPress = selectedObjectIds();
    m_pressClock.start();
    m_lastPressPos = pos;
    const int bandAtPos = bandIdAt(pos);
    // A click beside every band (the margins, the grey around the sheet) picks none.
    if (bandAtPos >= 0 || !topObjectAt(pos))
        setCurrentBandId(bandAtPos);
    const bool toggle = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);

    if (insertPending()) {
        // Outside a band a press during insert does nothing, but it is still accepted so the base
        // class does not start a rubber band.
        if (bandAtPos >= 0)
            m_gesture = std::make_unique<DrawGesture>(*this, pos, bandAtPos, *m_insertPrototype);
        event->accept();
        return;
    }
    int objectId = 0;
    // With Shift or Ctrl held, handles are ignored and the press only toggles selection.
    const int handle = toggle ? -1 : handleAt(pos, &objectId);
    if (handle >= 0) {
        m_gesture = std::make_unique<ResizeGesture>(*this, pos, objectId, handle);
        event->accept();
        return;
    }
    ObjectItem *item = topObjectAt(pos);
    const int edgeBand = bandEdgeAt(pos);
    // Over the paper, an object under the pointer beats a band edge. In the label column the edge
    // always wins.
    if (edgeBand >= 0 && (!item || pos.x() < 0.0)) {
        m_gesture = std::make_unique<BandEdgeGesture>(*this, pos, edgeBand);
        event->accept();
        return;
    }
    if (item) {
        // A plain press on an already selected object keeps the whole selection, so it can be
        // dragged together.
        if (toggle)
            item->setSelected(!item->isSelected());
        else if (!item->isSelected())
            selectObjects({item->objectId()});
        // A toggle that just deselected the object starts no move.
        if (item->isSelected())
            m_gesture = std::make_unique<MoveGesture>(*this, pos, item->objectId(), selectedObjectIds());
        event->accept();
        return;
    }
    // Empty paper: the base clears the selection and the view draws a rubber band.
    QGraphicsScene::mousePressEvent(event);
}

template <typename Call>
void DesignScene::withGesture(Call call)
{
    // endGesture called from inside call only sets m_gestureEnded. The gesture is then destroyed
    // after its method has returned, not in the middle of it.
    m_gestureRunning = true;
    m_gestureEnded = false;
    call(*m_gesture);
    m_gestureRunning = false;
    if (m_gestureEnded)
        m_gesture.reset();
}

void DesignScene::endGesture()
{
    // A gesture whose own edit ends it (the page rebuilt, its object gone) goes once it returns.
    if (m_gestureRunning)
        m_gestureEnded = true;
    else
        m_gesture.reset();
}

void DesignScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF pos = event->scenePos();
    if (!m_gesture) {
        // The hover cursor changes only while no button is held.
        if (!(event->buttons() & Qt::LeftButton))
            updateHoverCursor(pos);
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    // Tells release whether the press was a drag or a click.
    m_moved = true;
    withGesture([&](DesignGesture &gesture) { gesture.move(pos); });
    event->accept();
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_gesture) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    // Ended before it finishes: what it does on release may rebuild the page.
    const std::unique_ptr<DesignGesture> gesture = std::move(m_gesture);
    gesture->release(event->scenePos(), m_moved, event->modifiers());
    setGuides({});
    event->accept();
    updateHoverCursor(event->scenePos());
}

void DesignScene::setGuides(const QList<QLineF> &guides)
{
    // Equal guides cause no repaint, since gestures set them on every move.
    if (guides == m_guides)
        return;
    m_guides = guides;
    update();
}

void DesignScene::placeInBands(const QHash<int, QRectF> &sceneRects, const QString &text)
{
    // Each object goes into the band under its top-left corner (its own band while that still
    // holds it), at the same place on the page.
    QList<DesignDocument::BandMove> moves;
    for (auto it = sceneRects.begin(); it != sceneRects.end(); ++it) {
        const int id = it.key();
        const QRectF rect = it.value();
        const int ownBand = m_document->report().bandOfObject(id);
        // Clamping x to 0 keeps objects left of the paper out of the label column, so their band
        // is found by y. The probe sits 0.001 mm below the top, and the object's own band wins
        // overlaps.
        int bandId = bandIdAt(QPointF(std::max(rect.left(), 0.0), rect.top() + 0.001), ownBand);
        // Outside every strip the object stays in its own band.
        if (bandId < 0)
            bandId = ownBand;
        const QPointF origin = bandOrigin(bandId);
        QRectF geometry = m_document->report().object(id)->geometry;
        // Converts to the new band's coordinates. For example, scene top 80 with a band origin of
        // 60 gives 20.
        geometry.moveTo(DesignLayout::roundMm(rect.left() - origin.x()),
                        DesignLayout::roundMm(rect.top() - origin.y()));
        geometry.setSize(rect.size());
        moves.append({id, bandId, geometry});
    }
    m_document->placeObjects(moves, text);
}

void DesignScene::beginInsert(const report::ReportObject &prototype)
{
    m_insertPrototype = prototype;
    // Insert mode starts with no gesture and no selection, so the next press draws.
    endGesture();
    clearSelection();
    setViewCursor(Qt::CrossCursor);
}

void DesignScene::finishInsert(int objectId)
{
    m_insertPrototype.reset();
    // A negative id means the insert was cancelled. A placed object keeps whatever cursor the
    // release set.
    if (objectId < 0)
        setViewCursor(Qt::ArrowCursor);
    update();
    Q_EMIT insertFinished(objectId);
}

int DesignScene::itemLines()
{
    // The count of item rows in the grid, both ends included.
    return ItemGrid::LastItemRow - ItemGrid::FirstItemRow + 1;
}

bool DesignScene::fitSelectionToBox(const QPointF &scenePos)
{
    const QList<int> selected = selectedObjectIds();
    if (selected.size() != 1)
        return false;
    const report::ReportObject *object = m_document->report().object(selected.first());
    if (!object || object->type != report::ObjectType::Text)
        return false;
    const report::FormBoxes boxes = formBoxes();
    const std::optional<QRectF> box = boxes.boxAt(scenePos);
    if (!box)
        return false;
    const report::Band *band = m_document->report().band(m_document->report().bandOfObject(object->id));
    // A master-data band repeats per row, so a field in it must match the table's rows through the
    // band's height, not through one box.
    if (band && band->type == report::BandType::MasterData) {
        // A receipt line prints once per row: its field goes into a row of the table only
        // together with the band, or every other line would miss its row.
        const report::FormRows::Result rows = report::FormRows::find(boxes, scenePos, itemLines());
        if (!rows.ok()) {
            Q_EMIT fitReported(rows.problem, true);
            return true;
        }
        // A single-row table falls through to a plain fit into the box.
        if (rows.table.rows >= 2) {
            fitBandToRows(object->id, scenePos, rows.table);
            return true;
        }
    }
    // The box is fitted in scene mm and rounded. placeInBands may then move the text into the band
    // under the box.
    const QRectF fitted = report::FormBoxes::fitInside(*box);
    QRectF rounded(DesignLayout::roundMm(fitted.left()), DesignLayout::roundMm(fitted.top()),
                   DesignLayout::roundMm(fitted.width()), DesignLayout::roundMm(fitted.height()));
    placeInBands({{object->id, rounded}}, tr("适合方框"));
    // Selection is reapplied because placing can rebuild the page.
    selectObjects(selected);
    return true;
}

void DesignScene::fitBandToRows(int objectId, const QPointF &scenePos,
                                const report::FormRows::Table &table)
{
    const report::Report &report = m_document->report();
    const int bandId = report.bandOfObject(objectId);
    const report::Band *band = report.band(bandId);
    const report::Page *p = page();
    if (!band || !p)
        return;
    report::ItemBandFit::Plan plan;
    try {
        // If planning throws, the error's message is reported and nothing is changed.
        plan = report::ItemBandFit::plan(*p, bandId, table, formBoxes(), objectId, scenePos.x());
    } catch (const Error &error) {
        Q_EMIT fitReported(error.message(), true);
        return;
    }
    // Saved before reshaping, because reshaping can rebuild the page.
    const QList<int> selected = selectedObjectIds();
    const QString bandName = band->name;
    m_document->reshapeBands(plan.bandHeights, plan.geometries, tr("适合表格的行"));
    selectObjects(selected);
    QString message = tr("区域 %1 已对准表格的行：第 1 行从 %2 mm 开始，行距 %3 mm，共 %4 行。")
                          .arg(bandName)
                          .arg(table.top, 0, 'f', 2)
                          .arg(table.pitch, 0, 'f', 2)
                          .arg(table.rows);
    // A table shorter than the item lines gets a note that the remaining lines go to the next
    // page.
    if (table.rows < itemLines())
        message += tr("表格只有 %1 行，一张票据多于 %1 行时，其余的行印在下一页。").arg(table.rows);
    if (!plan.unfitted.isEmpty())
        message += tr("这些字段下面没有第 1 行的方框，没有移动：%1。")
                       .arg(plan.unfitted.join(QStringLiteral("、")));
    Q_EMIT fitReported(message, false);
}

bool DesignScene::fitSelectionToItsBox()
{
    const QList<int> selected = selectedObjectIds();
    if (selected.size() != 1)
        return false;
    const report::ReportObject *object = m_document->report().object(selected.first());
    if (!object)
        return false;
    // Fits into the box under the first character of the shown text, using the same path as a
    // double click there.
    return fitSelectionToBox(report::FirstCharacter::of(objectSceneRect(object->id), object->style,
                                                        displayedObject(*object).text));
}

void DesignScene::drawForeground(QPainter *painter, const QRectF &)
{
    if (!m_guides.isEmpty()) {
        // The rule an edge sits on, drawn over its whole length.
        QPen guide(QColor(230, 0, 140), 1.5);
        guide.setCosmetic(true);
        painter->setPen(guide);
        for (const QLineF &line : m_guides)
            painter->drawLine(line);
    }
    if (m_gesture)
        m_gesture->paint(*painter);
}

bool DesignScene::cancelGesture()
{
    // A pending insert is cancelled even when no draw gesture has started.
    if (insertPending()) {
        endGesture();
        finishInsert(-1);
        return true;
    }
    if (!m_gesture)
        return false;
    // Out of the way first: taking its edits back may rebuild the page, which ends it.
    const std::unique_ptr<DesignGesture> gesture = std::move(m_gesture);
    setGuides({});
    gesture->takeBack();
    return true;
}

void DesignScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // During insert a double click does nothing, so it cannot open an editor.
    if (insertPending()) {
        event->accept();
        return;
    }
    const QPointF pos = event->scenePos();
    ObjectItem *item = topObjectAt(pos);
    // Over the form's boxes a double click means the box under the pointer: the text chosen
    // before it (or, with none, the text clicked) goes into that box. An object that already
    // sits inside that box is what the click means, and its text opens for editing.
    const report::FormBoxes boxes = formBoxes();
    // Boxes count only over the paper.
    const std::optional<QRectF> box = pos.x() >= 0.0 ? boxes.boxAt(pos) : std::nullopt;
    const bool clickedOwnsBox =
        item && box && box->adjusted(-0.01, -0.01, 0.01, 0.01).contains(objectSceneRect(item->objectId()));
    if (box && !clickedOwnsBox) {
        const auto isText = [this](int id) {
            const report::ReportObject *object = m_document->report().object(id);
            return object && object->type == report::ObjectType::Text;
        };
        // The first click of the double click has already changed the selection; a double
        // click that comes without its presses (synthesised) finds the selection as it was.
        const bool pressed = m_pressClock.isValid()
            && m_pressClock.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval()
            && QLineF(pos, m_lastPressPos).length() * m_viewScale <= ClickPixels * 2;
        // When the double click followed real presses, the selection from before its first press
        // is used.
        const QList<int> before = pressed ? m_selectionAtPress : selectedObjectIds();
        int target = -1;
        // The target is the single selected text, or the clicked text when nothing was selected.
        // Any other selection falls through to editing.
        if (before.size() == 1 && isText(before.first()))
            target = before.first();
        else if (before.isEmpty() && item && isText(item->objectId()))
            target = item->objectId();
        if (target >= 0) {
            selectObjects({target});
            // When the fit does nothing, the double click opens the clicked object's editor
            // instead.
            if (fitSelectionToBox(pos)) {
                event->accept();
                return;
            }
        }
    }
    if (item) {
        Q_EMIT editRequested(item->objectId());
        event->accept();
        return;
    }
    const int bandId = bandIdAt(event->scenePos());
    // In the label column a double click opens the band's own editor.
    if (bandId >= 0 && event->scenePos().x() < 0.0) {
        Q_EMIT bandEditRequested(bandId);
        event->accept();
        return;
    }
    QGraphicsScene::mouseDoubleClickEvent(event);
}

void DesignScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)));
}

void DesignScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    // A drop is offered only while the pointer is over a band.
    event->setAccepted(event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType))
                       && bandIdAt(event->scenePos()) >= 0);
}

void DesignScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const int bandId = bandIdAt(event->scenePos());
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(FieldMimeType));
    if (bandId < 0 || data.isEmpty()) {
        event->ignore();
        return;
    }
    const QString expression = QString::fromUtf8(data);
    const QPointF origin = bandOrigin(bandId);
    // The drop point is snapped in band coordinates and becomes the top-left of the new text.
    const QPointF at(DesignLayout::snap(event->scenePos().x() - origin.x(), snapStep()),
                     DesignLayout::snap(event->scenePos().y() - origin.y(), snapStep()));
    report::ReportObject object = report::ReportObject::makeText(
        QString(), QRectF(at, QSizeF(DefaultFieldWidth, DefaultTextHeight)), expression);
    // The new text is 30 × 5 mm and holds the dragged expression. It becomes the only selection.
    const int id = m_document->addObject(bandId, object);
    selectObjects({id});
    event->acceptProposedAction();
}

} // namespace designer

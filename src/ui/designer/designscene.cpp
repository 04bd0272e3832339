#include "designscene.h"

#include "designdocument.h"
#include "designitems.h"
#include "designlayout.h"
#include "fieldvalues.h"

#include "report/report.h"

#include <QCoreApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QUndoStack>

#include <algorithm>

namespace designer {

namespace {

constexpr double HandlePixels = 7.0;    // handle size on screen
constexpr double EdgeGripPixels = 4.0;  // how close to a band's bottom edge a drag grabs it
constexpr double DefaultFieldWidth = 30.0;
constexpr double DefaultTextHeight = 5.0;

QString tr(const char *text)
{
    return QCoreApplication::translate("designer", text);
}

} // namespace

DesignScene::DesignScene(DesignDocument *document, QObject *parent)
    : QGraphicsScene(parent)
    , m_document(document)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
    connect(document, &DesignDocument::objectChanged, this, [this](int id) {
        if (ObjectItem *item = m_objectItems.value(id))
            item->sync();
    });
    connect(document, &DesignDocument::objectAdded, this, &DesignScene::addObjectItem);
    connect(document, &DesignDocument::objectRemoved, this, &DesignScene::removeObjectItem);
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
    m_bandItems.clear();
    blockSignals(true);
    clear();
}

const report::Page *DesignScene::page() const
{
    const report::Report &report = m_document->report();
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
    return object->geometry.translated(bandOrigin(m_document->report().bandOfObject(objectId)));
}

int DesignScene::bandIdAt(const QPointF &scenePos) const
{
    const report::Page *p = page();
    if (!p)
        return -1;
    const int index = DesignLayout::bandAt(*p, scenePos.y());
    return index >= 0 ? p->bands[index].id : -1;
}

QList<int> DesignScene::selectedObjectIds() const
{
    QList<int> ids;
    for (int id : m_selectionOrder) {
        ObjectItem *item = m_objectItems.value(id);
        if (item && item->isSelected())
            ids.append(id);
    }
    return ids;
}

void DesignScene::updateSelectionOrder()
{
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
    if (!selected.isEmpty())
        return m_document->report().bandOfObject(selected.first());
    const report::Page *p = page();
    if (!p || p->bands.isEmpty())
        return -1;
    if (p->indexOfBand(m_currentBandId) >= 0)
        return m_currentBandId;
    return p->bands.first().id;
}

void DesignScene::setGridVisible(bool visible)
{
    m_gridVisible = visible;
    update();
}

void DesignScene::setGridStep(double step)
{
    m_gridStep = step > 0.0 ? step : 1.0;
    update();
}

void DesignScene::setViewScale(double pixelsPerMm)
{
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
    if (!m_fieldValues || object.type != report::ObjectType::Text)
        return object;
    report::ReportObject shown = object;
    shown.text = m_fieldValues->resolve(object.text, object.format);
    return shown;
}

void DesignScene::nudgeSelection(double dx, double dy)
{
    QHash<int, QRectF> geometries;
    for (int id : selectedObjectIds()) {
        QRectF g = m_document->report().object(id)->geometry;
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
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

void DesignScene::rebuild()
{
    const QList<int> selected = selectedObjectIds();
    m_gesture = Gesture::None;
    // The item tables go first: removing items announces selection changes, and the listeners
    // must not meet deleted items.
    m_bandItems.clear();
    m_objectItems.clear();
    m_pageItem = nullptr;
    {
        QSignalBlocker blocker(this);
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
        double bottom = p->size().height();
        if (!p->bands.isEmpty())
            bottom = std::max(bottom, DesignLayout::bandRect(*p, p->bands.size() - 1).bottom());
        setSceneRect(QRectF(-BandItem::LabelWidth - 8.0, -8.0,
                            p->size().width() + BandItem::LabelWidth + 16.0, bottom + 16.0));
    }
}

void DesignScene::addObjectItem(int objectId)
{
    if (m_objectItems.contains(objectId))
        return;
    auto *item = new ObjectItem(this, objectId);
    m_objectItems.insert(objectId, item);
    addItem(item);
    item->sync();
}

void DesignScene::removeObjectItem(int objectId)
{
    delete m_objectItems.take(objectId);
    if (m_anchorId == objectId || m_startGeometries.contains(objectId))
        m_gesture = Gesture::None;
}

ObjectItem *DesignScene::topObjectAt(const QPointF &scenePos) const
{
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
    if (selected.size() != 1)
        return -1;
    const double size = HandlePixels / m_viewScale;
    const QList<QRectF> handles = ObjectItem::handleRects(objectSceneRect(selected.first()), size);
    for (int i = 0; i < handles.size(); ++i) {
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
    for (int i = p->bands.size() - 1; i >= 0; --i) {
        const QRectF rect = DesignLayout::bandRect(*p, i);
        if (scenePos.x() >= -BandItem::LabelWidth - 1.0 && scenePos.x() <= rect.right()
            && std::abs(scenePos.y() - rect.bottom()) <= grip)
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
    static const Qt::CursorShape handleCursors[8] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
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
    m_gesture = Gesture::None;
    m_moved = false;
    m_undoIndexAtPress = m_document->undoStack()->index();
    if (event->button() != Qt::LeftButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    const QPointF pos = event->scenePos();
    m_pressPos = pos;
    const int bandAtPos = bandIdAt(pos);
    if (bandAtPos >= 0 && bandAtPos != m_currentBandId) {
        m_currentBandId = bandAtPos;
        Q_EMIT currentBandChanged(bandAtPos);
    }
    const bool toggle = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);

    int objectId = 0;
    const int handle = toggle ? -1 : handleAt(pos, &objectId);
    if (handle >= 0) {
        m_gesture = Gesture::Resize;
        m_handle = handle;
        m_anchorId = objectId;
        m_startGeometries = {{objectId, m_document->report().object(objectId)->geometry}};
        m_dragId = m_document->newDragId();
        event->accept();
        return;
    }
    ObjectItem *item = topObjectAt(pos);
    const int edgeBand = bandEdgeAt(pos);
    if (edgeBand >= 0 && (!item || pos.x() < 0.0)) {
        m_gesture = Gesture::BandHeight;
        m_bandId = edgeBand;
        m_startHeight = m_document->report().band(edgeBand)->height;
        m_dragId = m_document->newDragId();
        event->accept();
        return;
    }
    if (item) {
        if (toggle) {
            item->setSelected(!item->isSelected());
        } else if (!item->isSelected()) {
            selectObjects({item->objectId()});
        }
        if (item->isSelected()) {
            m_gesture = Gesture::Move;
            m_anchorId = item->objectId();
            m_startGeometries.clear();
            for (int id : selectedObjectIds())
                m_startGeometries.insert(id, m_document->report().object(id)->geometry);
            m_dragId = m_document->newDragId();
        }
        event->accept();
        return;
    }
    // Empty paper: the base clears the selection and the view draws a rubber band.
    QGraphicsScene::mousePressEvent(event);
}

QRectF DesignScene::resizedGeometry(const QRectF &start, int handle, const QPointF &delta,
                                    bool isLine) const
{
    double left = start.left();
    double top = start.top();
    double right = start.left() + start.width();
    double bottom = start.top() + start.height();
    const double step = snapStep();
    const bool moveLeft = handle == 0 || handle == 6 || handle == 7;
    const bool moveRight = handle == 2 || handle == 3 || handle == 4;
    const bool moveTop = handle == 0 || handle == 1 || handle == 2;
    const bool moveBottom = handle == 4 || handle == 5 || handle == 6;
    if (moveLeft)
        left = DesignLayout::snap(left + delta.x(), step);
    if (moveRight)
        right = DesignLayout::snap(right + delta.x(), step);
    if (moveTop)
        top = DesignLayout::snap(top + delta.y(), step);
    if (moveBottom)
        bottom = DesignLayout::snap(bottom + delta.y(), step);
    if (!isLine) {
        // A box dragged over its opposite edge stops at zero size rather than turning over.
        if (moveLeft)
            left = std::min(left, right);
        if (moveRight)
            right = std::max(right, left);
        if (moveTop)
            top = std::min(top, bottom);
        if (moveBottom)
            bottom = std::max(bottom, top);
    }
    return QRectF(left, top, DesignLayout::roundMm(right - left),
                  DesignLayout::roundMm(bottom - top));
}

void DesignScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF pos = event->scenePos();
    const QPointF delta = pos - m_pressPos;
    if (m_gesture != Gesture::None)
        m_moved = true;
    switch (m_gesture) {
    case Gesture::None:
        if (!(event->buttons() & Qt::LeftButton))
            updateHoverCursor(pos);
        QGraphicsScene::mouseMoveEvent(event);
        return;
    case Gesture::Move: {
        const QRectF anchor = m_startGeometries.value(m_anchorId);
        // The object under the mouse snaps; the others keep their distance to it.
        const QPointF snapped(DesignLayout::snap(anchor.x() + delta.x(), snapStep()),
                              DesignLayout::snap(anchor.y() + delta.y(), snapStep()));
        const QPointF shift = snapped - anchor.topLeft();
        QHash<int, QRectF> geometries;
        for (auto it = m_startGeometries.begin(); it != m_startGeometries.end(); ++it) {
            QRectF g = it.value();
            g.moveTo(DesignLayout::roundMm(g.x() + shift.x()),
                     DesignLayout::roundMm(g.y() + shift.y()));
            geometries.insert(it.key(), g);
        }
        m_document->changeGeometries(geometries, m_dragId, tr("移动对象"));
        break;
    }
    case Gesture::Resize: {
        const report::ReportObject *object = m_document->report().object(m_anchorId);
        if (!object)
            break;
        const QRectF g = resizedGeometry(m_startGeometries.value(m_anchorId), m_handle, delta,
                                         object->type == report::ObjectType::Line);
        m_document->changeGeometries({{m_anchorId, g}}, m_dragId, tr("改变对象大小"));
        break;
    }
    case Gesture::BandHeight:
        m_document->resizeBand(m_bandId,
                               std::max(0.0, DesignLayout::snap(m_startHeight + delta.y(),
                                                                snapStep())),
                               m_dragId);
        break;
    }
    event->accept();
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_gesture != Gesture::None) {
        // A plain click (no drag) on one of several selected objects selects just that one.
        if (m_gesture == Gesture::Move && !m_moved && m_startGeometries.size() > 1
            && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            selectObjects({m_anchorId});
        if (m_gesture == Gesture::Move && m_moved)
            moveIntoBandsUnderObjects();
        m_gesture = Gesture::None;
        m_dragId = 0;
        event->accept();
        updateHoverCursor(event->scenePos());
        return;
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void DesignScene::moveIntoBandsUnderObjects()
{
    // An object dropped with its top edge over another band now belongs to that band, at the
    // same place on the page.
    QList<DesignDocument::BandMove> moves;
    const QList<int> selected = selectedObjectIds();
    for (int id : selected) {
        const QRectF rect = objectSceneRect(id);
        const int bandId = bandIdAt(QPointF(rect.left(), rect.top() + 0.001));
        if (bandId < 0 || bandId == m_document->report().bandOfObject(id))
            continue;
        const QPointF origin = bandOrigin(bandId);
        QRectF geometry = m_document->report().object(id)->geometry;
        geometry.moveTo(DesignLayout::roundMm(rect.left() - origin.x()),
                        DesignLayout::roundMm(rect.top() - origin.y()));
        moves.append({id, bandId, geometry});
    }
    if (moves.isEmpty())
        return;
    m_document->moveObjectsToBands(moves, tr("移到区域"));
    // The moved objects got new items; they stay selected.
    selectObjects(selected);
}

bool DesignScene::cancelGesture()
{
    if (m_gesture == Gesture::None)
        return false;
    m_gesture = Gesture::None;
    m_dragId = 0;
    QUndoStack *stack = m_document->undoStack();
    while (stack->index() > m_undoIndexAtPress)
        stack->undo();
    return true;
}

void DesignScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (ObjectItem *item = topObjectAt(event->scenePos())) {
        Q_EMIT editRequested(item->objectId());
        event->accept();
        return;
    }
    const int bandId = bandIdAt(event->scenePos());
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
    const QPointF at(DesignLayout::snap(event->scenePos().x() - origin.x(), snapStep()),
                     DesignLayout::snap(event->scenePos().y() - origin.y(), snapStep()));
    report::ReportObject object = report::ReportObject::makeText(
        QString(), QRectF(at, QSizeF(DefaultFieldWidth, DefaultTextHeight)), expression);
    const int id = m_document->addObject(bandId, object);
    selectObjects({id});
    event->acceptProposedAction();
}

} // namespace designer

/*
 * Shows the design scene at true scale and lets the operator zoom it: pixelsPerMm turns the zoom
 * into a transform through the screen's logical DPI, and setZoom hands that scale and a rule-snap
 * distance to the scene so handles, hit margins and snapping keep their size on screen. Two rulers
 * and a corner widget sit in the viewport margins; resizeEvent places them, and every zoom, resize
 * and scroll maps them again to the scene's origin. Arrow keys nudge or resize the selection, Ctrl
 * with the wheel zooms, and Escape first tries to cancel the scene's drag.
 */
#include "designview.h"

#include "designscene.h"
#include "ruler.h"

#include "report/page.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace designer {

namespace {

// Zoom stays between a quarter and eight times true size; each step multiplies or divides by 1.25,
// so from 1.0 zoomIn gives 1.25, then 1.5625.
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 8.0;
constexpr double ZoomStep = 1.25;

} // namespace

DesignView::DesignView(DesignScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
    , m_scene(scene)
    , m_topRuler(new Ruler(Qt::Horizontal, this))
    , m_leftRuler(new Ruler(Qt::Vertical, this))
    , m_corner(new QWidget(this))
{
    setObjectName(QStringLiteral("designView"));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                   | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(128, 132, 140));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setViewportMargins(Ruler::Thickness, Ruler::Thickness, 0, 0);
    m_corner->setAutoFillBackground(true);
    m_corner->setFixedSize(Ruler::Thickness, Ruler::Thickness);
    viewport()->setMouseTracking(true);
    // Applying zoom 1.0 here sets the transform, the scene's view scale and its rule-snap distance
    // from the start, instead of leaving the untransformed default.
    setZoom(1.0);
}

// At 96 logical dpi and zoom 1.0 this is 96 / 25.4, about 3.78 pixels per mm; zoom 2.0 doubles it.
double DesignView::pixelsPerMm() const
{
    // Logical DPI: what the desktop calls 100 % is what a ruler held to the screen should show.
    return m_zoom * logicalDpiX() / 25.4;
}

void DesignView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const double scale = pixelsPerMm();
    setTransform(QTransform::fromScale(scale, scale));
    m_scene->setViewScale(scale);
    // At zoom 2.0 the distance becomes 0.5 mm and at 0.5 it becomes 2 mm, so the snap reach stays
    // about the same on screen.
    m_scene->setRuleSnapDistance(1.0 / m_zoom); // about 1 mm on screen at 100 %
    updateRulers();
    Q_EMIT zoomChanged(m_zoom);
}

void DesignView::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void DesignView::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void DesignView::zoomToFitPage()
{
    const report::Page *page = m_scene->page();
    if (!page)
        return;
    const QSizeF paper = page->size();
    // The width fit adds 50 mm to the paper for the room the scene uses beside it, and 24 pixels
    // are kept free; for A4 (210 × 297) in an 800 × 1000 viewport at 96 dpi, width gives 776 /
    // (260 × 3.78) ≈ 0.79 and height 976 / (297 × 3.78) ≈ 0.87, so the zoom is 0.79.
    const QSize room = viewport()->size() - QSize(24, 24);
    const double perMmAtOne = logicalDpiX() / 25.4;
    const double fit = std::min(room.width() / ((paper.width() + 50.0) * perMmAtOne),
                                room.height() / (paper.height() * perMmAtOne));
    setZoom(fit);
    // Centres 20 mm left of the paper's middle so the extra room shows on the left.
    centerOn(QPointF(paper.width() / 2 - 20.0, paper.height() / 2));
}

void DesignView::showPageStart()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void DesignView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Escape reaches the base handler only when the scene had no drag or pending insert to cancel.
    if (key == Qt::Key_Escape && m_scene->cancelGesture()) {
        event->accept();
        return;
    }
    // Arrows edit only when an object is selected; otherwise the base class gets them and scrolls.
    const bool hasSelection = !m_scene->selectedObjectIds().isEmpty();
    if (hasSelection
        && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
            || key == Qt::Key_Down)) {
        // Steps are 0.1 mm, 1 mm with Shift; with Ctrl the size changes instead, so Ctrl+Right
        // widens by 0.1 mm and Ctrl+Shift+Up shortens by 1 mm.
        const double step = event->modifiers() & Qt::ShiftModifier ? 1.0 : 0.1;
        const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0.0;
        const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0.0;
        if (event->modifiers() & Qt::ControlModifier)
            m_scene->resizeSelection(dx, dy);
        else
            m_scene->nudgeSelection(dx, dy);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignView::wheelEvent(QWheelEvent *event)
{
    // One zoom step per wheel event whatever the delta's size; a zero vertical delta is still
    // accepted, so Ctrl never scrolls the view.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void DesignView::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking on the viewport makes this run without a button held, so the rulers' markers
    // follow the pointer in scene mm.
    const QPointF scenePos = mapToScene(event->position().toPoint());
    m_topRuler->setMarker(scenePos.x());
    m_leftRuler->setMarker(scenePos.y());
    QGraphicsView::mouseMoveEvent(event);
}

void DesignView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The viewport's geometry already lies inside the margins set in the constructor, so the
    // rulers fill the Thickness-wide strips above and to its left.
    const QRect area = viewport()->geometry();
    m_topRuler->setGeometry(area.left(), area.top() - Ruler::Thickness, area.width(),
                            Ruler::Thickness);
    m_leftRuler->setGeometry(area.left() - Ruler::Thickness, area.top(), Ruler::Thickness,
                             area.height());
    m_corner->move(area.left() - Ruler::Thickness, area.top() - Ruler::Thickness);
    updateRulers();
}

void DesignView::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves the scene's origin on screen, so the rulers must be mapped again.
    QGraphicsView::scrollContentsBy(dx, dy);
    updateRulers();
}

void DesignView::updateRulers()
{
    // The exact origin (mapFromScene would round it to whole pixels).
    const QPointF exact = viewportTransform().map(QPointF(0, 0));
    m_topRuler->setMapping(exact.x(), pixelsPerMm());
    m_leftRuler->setMapping(exact.y(), pixelsPerMm());
}

} // namespace designer

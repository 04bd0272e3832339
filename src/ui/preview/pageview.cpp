/*
 * Lays out prepared report pages in a single column on a grey desk and scrolls over them with
 * QAbstractScrollArea's bars. Each sheet is drawn through the page painter at the current zoom.
 * relayout() turns the page sizes in millimetres and the zoom into pixel tops (m_pageTops) and the
 * content size. It has to run after any change of pages, zoom or viewport size, because
 * pageRectInViewport reads those tops. The zoom is either a fixed percentage or a fitting mode,
 * which fittedZoom recomputes for the current page when pages arrive or the view is resized.
 * Scrolling keeps track of the page being read and emits currentPageChanged; zoom changes emit
 * zoomChanged.
 */
#include "ui/preview/pageview.h"

#include "report/pagelimits.h"
#include "report/pagepainter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

namespace {

// The desk margin pads the column at the top, the bottom and both sides; the fitting zooms
// subtract it twice from each dimension.
constexpr int DeskMargin = 16; // desk around the pages, pixels
constexpr int PageGap = 16;    // between pages
// How far the dark shadow sits right of and below each sheet; paintEvent widens its exposure test
// by this much.
constexpr int ShadowOffset = 4;

// The sheets are placed in int pixels; at the largest zoom on a 192 dpi screen all the paper a
// prepared report may hold (PageLimits) must still fit.
static_assert(report::PageLimits::MaxTotalLength / 25.4 * 192.0 * PageView::MaxZoom < 2.0e9);

} // namespace

PageView::PageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false); // paintEvent lays the desk itself
    viewport()->setCursor(Qt::OpenHandCursor);
}

// The percentages zoomIn and zoomOut step through, in ascending order. zoomIn past the last step
// goes to MaxZoom; zoomOut below the first step sets 25 %.
QList<int> PageView::zoomSteps()
{
    return {25, 50, 75, 100, 125, 150, 200, 300, 400};
}

void PageView::setPages(const QList<report::PreparedPage> &pages)
{
    // Highlight and current page are reset because indexes into the old list mean nothing now.
    // m_currentPage = -1 also makes fittedZoom fit the first page and lets updateCurrentPage below
    // emit the new page.
    m_pages = pages;
    m_highlightPage = -1;
    m_highlightRect = QRectF();
    m_currentPage = -1;
    const double before = m_zoom;
    // A fitting mode chosen before the pages came (the one the operator kept) fits them now.
    if (m_mode != ZoomMode::Percent)
        m_zoom = qBound(MinZoom, fittedZoom(), MaxZoom);
    // Lays out before scrolling so the bars already have their new ranges; half the maximum
    // centres the view horizontally.
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum() / 2);
    updateCurrentPage();
    viewport()->update();
    // Emitted only when the factor actually moved; a percent zoom keeps its value across reports.
    if (!qFuzzyCompare(before, m_zoom))
        Q_EMIT zoomChanged(m_zoom);
}

// Logical DPI divided by 25.4 gives dots per mm at 100 %. For example, 96 dpi at zoom 1.5 gives
// about 5.67 pixels per mm.
double PageView::pixelsPerMm() const
{
    return viewport()->logicalDpiX() / 25.4 * m_zoom;
}

QSize PageView::pageSizePx(int index) const
{
    const QSizeF mm = m_pages.at(index).size;
    const double scale = pixelsPerMm();
    // Each side is at least one pixel, so even a sliver page gets a place in the column.
    return QSize(qMax(1, qRound(mm.width() * scale)), qMax(1, qRound(mm.height() * scale)));
}

// The tops are cumulative. With a 16-pixel margin and gap, pages 100 and 120 pixels high start at
// 16 and 132, and the content is 16+100+16+120+16 = 268 pixels high.
void PageView::relayout()
{
    m_pageTops.clear();
    int y = DeskMargin;
    int widest = 0;
    for (int i = 0; i < m_pages.size(); ++i) {
        const QSize size = pageSizePx(i);
        m_pageTops.append(y);
        y += size.height() + PageGap;
        widest = qMax(widest, size.width());
    }
    // Without pages the content is empty, and both bars get a range of 0.
    m_contentHeight = m_pages.isEmpty() ? 0 : y - PageGap + DeskMargin;
    m_contentWidth = m_pages.isEmpty() ? 0 : widest + 2 * DeskMargin;

    const QSize area = viewport()->size();
    // The range is the content size minus the viewport, never negative: content narrower than the
    // view leaves nothing to scroll.
    horizontalScrollBar()->setRange(0, qMax(0, m_contentWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, m_contentHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(20);
}

QRect PageView::pageRectInViewport(int index) const
{
    if (index < 0 || index >= m_pageTops.size())
        return {};
    const QSize size = pageSizePx(index);
    // Centres each sheet in the wider of the content and the viewport, so every sheet shares one
    // centre line, also when the view is wider than the content.
    const int contentWidth = qMax(m_contentWidth, viewport()->width());
    const int x = (contentWidth - size.width()) / 2 - horizontalScrollBar()->value();
    const int y = m_pageTops.at(index) - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

// Zoom that fits the current page, or the first page while none is current. PageWidth fits the
// width alone; the other fitting modes take the smaller of the width and height fits. Without
// pages the current zoom is returned unchanged.
double PageView::fittedZoom() const
{
    if (m_pages.isEmpty())
        return m_zoom;
    const double dotsPerMm = viewport()->logicalDpiX() / 25.4;
    const int page = qBound(0, m_currentPage, int(m_pages.size()) - 1);
    const QSizeF mm = m_pages.at(page).size;
    // Fit against the room the view will have once its scroll bars have settled, not against the
    // viewport of this moment: the scroll area shows or hides its bars later, in its own layout pass.
    const QSize room = maximumViewportSize();
    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The zoom at which the sheet's height plus the top and bottom margins fills the room.
    const double height = (room.height() - 2 * DeskMargin) / (mm.height() * dotsPerMm);
    const auto fit = [&](int barWidth) {
        const double width = (room.width() - barWidth - 2 * DeskMargin) / (mm.width() * dotsPerMm);
        return qBound(MinZoom, m_mode == ZoomMode::PageWidth ? width : qMin(width, height), MaxZoom);
    };
    // The first fit assumes no vertical bar. If the column at that zoom is taller than the room, a
    // bar will appear and take its width, so the fit is redone narrower. For example, at room
    // width 800 with a 16-pixel bar, an A4 at 96 dpi (about 794 pixels wide at 100 %) fits
    // PageWidth at 768/794 ≈ 0.97, then at 752/794 ≈ 0.95.
    const double zoom = fit(0);
    return contentHeightAt(zoom) > room.height() ? fit(scrollBarWidth) : zoom; // the vertical bar will show
}

// The same sum as relayout, but at a trial zoom and without touching the layout. Starting at
// 2·margin − gap cancels the gap that is added after the last page.
int PageView::contentHeightAt(double zoom) const
{
    const double pixelsPerMm = viewport()->logicalDpiX() / 25.4 * zoom;
    int height = 2 * DeskMargin - PageGap;
    for (const auto &page : m_pages)
        height += qMax(1, qRound(page.size.height() * pixelsPerMm)) + PageGap;
    return height;
}

void PageView::applyZoom(double factor)
{
    factor = qBound(MinZoom, factor, MaxZoom);
    // Keep the same spot of the current page at the top of the view.
    const int page = m_currentPage;
    // How far down the current page the view's top lies. A page 1000 pixels high whose top is 250
    // pixels above the view gives 0.25, so after the zoom the view starts a quarter of the way
    // down that page again.
    double fraction = 0.0;
    if (page >= 0) {
        const QRect rect = pageRectInViewport(page);
        fraction = rect.height() > 0 ? double(-rect.top()) / rect.height() : 0.0;
    }
    // Compared before m_zoom is overwritten; the fuzzy compare keeps rounding noise from emitting
    // a change.
    const bool changed = !qFuzzyCompare(factor, m_zoom);
    m_zoom = factor;
    relayout();
    if (page >= 0) {
        const QSize size = pageSizePx(page);
        // Fitting the whole page snaps the view to the page's top and its margin instead of
        // keeping the same spot.
        if (m_mode == ZoomMode::WholePage)
            verticalScrollBar()->setValue(m_pageTops.at(page) - DeskMargin);
        else
            verticalScrollBar()->setValue(m_pageTops.at(page) + qRound(fraction * size.height()));
    }
    // Re-centres horizontally after every zoom; the sideways position is not kept.
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum() / 2);
    viewport()->update();
    if (changed)
        Q_EMIT zoomChanged(m_zoom);
}

void PageView::setZoom(double factor)
{
    // Any explicit factor switches to Percent, so a later resize no longer refits.
    const bool modeChanged = m_mode != ZoomMode::Percent;
    const double before = m_zoom;
    m_mode = ZoomMode::Percent;
    applyZoom(factor);
    // Leaving a fitting mode at the factor it had is still a change of what the zoom box says.
    if (modeChanged && qFuzzyCompare(before, m_zoom))
        Q_EMIT zoomChanged(m_zoom);
}

void PageView::setZoomMode(ZoomMode mode)
{
    const bool modeChanged = m_mode != mode;
    const double before = m_zoom;
    m_mode = mode;
    // Percent keeps the current factor; only the fitting modes compute a new one.
    if (mode != ZoomMode::Percent)
        applyZoom(fittedZoom());
    // Without pages (or at the same factor) the mode still changes what the zoom box says.
    if ((modeChanged || mode == ZoomMode::Percent) && qFuzzyCompare(before, m_zoom))
        Q_EMIT zoomChanged(m_zoom);
}

void PageView::zoomIn()
{
    const double percent = m_zoom * 100.0;
    for (int step : zoomSteps()) {
        // The half-percent slack skips a step the zoom already sits on: at 100 % or 100.3 %,
        // zoomIn goes to 125, not to 100.
        if (step > percent + 0.5) {
            setZoom(step / 100.0);
            return;
        }
    }
    setZoom(MaxZoom);
}

void PageView::zoomOut()
{
    const double percent = m_zoom * 100.0;
    const QList<int> steps = zoomSteps();
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        // The same slack downward: at 100 %, zoomOut goes to 75.
        if (*it < percent - 0.5) {
            setZoom(*it / 100.0);
            return;
        }
    }
    setZoom(steps.first() / 100.0);
}

void PageView::goToPage(int index)
{
    if (m_pages.isEmpty())
        return;
    // Out-of-range requests are clamped, so PageDown on the last page stays there and PageUp from
    // the first page stays at the first.
    index = qBound(0, index, int(m_pages.size()) - 1);
    // Changing the bar scrolls, and that already runs updateCurrentPage. The check below then
    // emits only if that probe picked a different page.
    verticalScrollBar()->setValue(m_pageTops.at(index) - DeskMargin);
    // At the end of the report the last pages cannot reach the top: still report the asked page.
    if (m_currentPage != index) {
        m_currentPage = index;
        Q_EMIT currentPageChanged(index);
    }
    viewport()->update();
}

void PageView::setHighlight(int page, const QRectF &rectMm)
{
    // An invalid rect clears the highlight; the page is kept only together with a valid rect.
    m_highlightPage = rectMm.isValid() ? page : -1;
    m_highlightRect = rectMm.isValid() ? rectMm : QRectF();
    if (m_highlightPage >= 0 && m_highlightPage < m_pages.size()) {
        // Converts the millimetre rect to viewport pixels. For example, at 3.78 pixels per mm a
        // rect at (10, 20) mm lies about 38, 76 pixels from the page's corner.
        const double scale = pixelsPerMm();
        const QRect pageRect = pageRectInViewport(m_highlightPage);
        const QRect box = QRectF(rectMm.x() * scale, rectMm.y() * scale, rectMm.width() * scale,
                                 rectMm.height() * scale).toAlignedRect().translated(pageRect.topLeft());
        // Scrolls only when the box is not wholly inside the view minus the desk margin, then
        // centres it vertically. It moves horizontally only when the box actually leaves the
        // viewport.
        const QRect area = viewport()->rect().adjusted(DeskMargin, DeskMargin, -DeskMargin, -DeskMargin);
        if (!area.contains(box)) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() + box.center().y()
                                          - viewport()->height() / 2);
            if (box.left() < 0 || box.right() > viewport()->width())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + box.center().x()
                                                - viewport()->width() / 2);
        }
        if (m_currentPage != m_highlightPage) {
            m_currentPage = m_highlightPage;
            Q_EMIT currentPageChanged(m_currentPage);
        }
    }
    viewport()->update();
}

void PageView::updateCurrentPage()
{
    int current = -1;
    // The page that holds the line a third down the view: the page being read.
    const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
    for (int i = 0; i < m_pageTops.size(); ++i) {
        // Takes the last page whose top is at or above the probe. Page 0 counts even when it lies
        // below the probe, so with pages the result is never -1. For example, with the view at 0
        // and 600 pixels high, the probe is 200, and pages starting at 16 and 1140 give page 0.
        if (m_pageTops.at(i) <= probe || i == 0)
            current = i;
    }
    if (current != m_currentPage) {
        m_currentPage = current;
        Q_EMIT currentPageChanged(current);
    }
}

// Every scroll, whether by the bars, the wheel, a drag or goToPage, passes through here, which
// keeps the current page in step.
void PageView::scrollContentsBy(int dx, int dy)
{
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    updateCurrentPage();
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, QColor(0x80, 0x80, 0x80)); // the grey desk under the sheets
    for (int i = 0; i < m_pages.size(); ++i) {
        const QRect rect = pageRectInViewport(i);
        // Skips sheets whose rect, widened by the shadow, misses the exposed area, so only visible
        // pages are painted.
        if (!rect.adjusted(0, 0, ShadowOffset, ShadowOffset).intersects(exposed))
            continue;
        painter.fillRect(rect.translated(ShadowOffset, ShadowOffset), QColor(0x40, 0x40, 0x40));
        painter.fillRect(rect, Qt::white);
        painter.save();
        // The clip keeps anything the page painter draws from spilling off the sheet.
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        // The renderer scales from the device's DPI (true size); the zoom goes on top.
        painter.scale(m_zoom, m_zoom);
        report::PagePainter::paintPage(m_pages.at(i), painter, m_showBackground);
        painter.restore();
        // The highlight is drawn after restore, in unscaled viewport pixels, one pixel larger than
        // the rect on each side.
        if (i == m_highlightPage && m_highlightRect.isValid()) {
            const double scale = pixelsPerMm();
            const QRectF box(rect.left() + m_highlightRect.x() * scale,
                             rect.top() + m_highlightRect.y() * scale,
                             m_highlightRect.width() * scale, m_highlightRect.height() * scale);
            painter.setPen(QPen(QColor(0xff, 0x8c, 0x00), 1.5));
            painter.setBrush(QColor(0xff, 0xd7, 0x00, 0x70));
            painter.drawRect(box.adjusted(-1, -1, 1, 1));
        }
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fitting mode refits to the new size; a percent zoom only needs new scroll ranges.
    if (m_mode != ZoomMode::Percent)
        applyZoom(fittedZoom());
    else
        relayout();
    updateCurrentPage();
}

void PageView::wheelEvent(QWheelEvent *event)
{
    // Ctrl with the wheel zooms by steps instead of scrolling; a purely horizontal wheel delta
    // zooms nothing but is still accepted.
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            zoomIn();
        else if (delta < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        goToPage(m_currentPage + 1);
        break;
    case Qt::Key_PageUp:
        goToPage(m_currentPage - 1);
        break;
    case Qt::Key_Home:
        goToPage(0);
        break;
    case Qt::Key_End:
        goToPage(int(m_pages.size()) - 1);
        break;
    // Ctrl+= counts as Ctrl+Plus. Without Ctrl, these keys go to the base class and are not
    // accepted here.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (event->modifiers() & Qt::ControlModifier) {
            zoomIn();
            break;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::ControlModifier) {
            zoomOut();
            break;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Reached only by the cases that break, which are the keys handled here.
    event->accept();
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    // The left button pans; other buttons go to the base class.
    if (event->button() == Qt::LeftButton) {
        // Drag the pages like a sheet of paper on the desk.
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        // The scroll position at the press. Moves are measured from the press, not from the last
        // move, so no error builds up.
        m_dragScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint delta = event->position().toPoint() - m_dragStart;
        // Moving the pointer right scrolls left, so the content follows the hand; the bars clamp
        // values beyond their range.
        horizontalScrollBar()->setValue(m_dragScroll.x() - delta.x());
        verticalScrollBar()->setValue(m_dragScroll.y() - delta.y());
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release ends a drag; releasing another button during a drag keeps
    // panning.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        viewport()->setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void PageView::setShowBackground(bool show)
{
    // The page painter gets the new flag on the next paint; the layout does not change.
    m_showBackground = show;
    viewport()->update();
}

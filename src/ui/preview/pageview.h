#pragma once

#include "report/preparedreport.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRectF>

// Shows prepared pages at true size (at 100 % a millimetre on screen is a millimetre, from the
// screen's logical DPI) one under the other on a grey desk, with a shadow, scrolling vertically
// through the whole report. Zoom by factor or by fitting the page width or the whole page.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { Percent, PageWidth, WholePage };
    Q_ENUM(ZoomMode)

    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8.0;

    explicit PageView(QWidget *parent = nullptr);

    void setPages(const QList<report::PreparedPage> &pages);
    const QList<report::PreparedPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }

    // The effective factor (1.0 = true size), also in the fitting modes.
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    void setZoom(double factor); // switches to ZoomMode::Percent
    void setZoomMode(ZoomMode mode);
    void zoomIn();
    void zoomOut();

    // The page under the upper part of the viewport (0-based; -1 with no pages).
    int currentPage() const { return m_currentPage; }
    void goToPage(int index);

    // Marks a found text's box (mm on page) and scrolls it into view; an invalid rect clears it.
    void setHighlight(int page, const QRectF &rectMm);
    void clearHighlight() { setHighlight(-1, QRectF()); }
    int highlightPage() const { return m_highlightPage; }
    QRectF highlightRect() const { return m_highlightRect; }

    // Draws the scanned paper form under the pages' objects (screen only; off by default).
    void setShowBackground(bool show);
    bool showBackground() const { return m_showBackground; }

    // Where page index lies in viewport pixels with the current scroll position.
    QRect pageRectInViewport(int index) const;
    double pixelsPerMm() const;

    // The zoom steps offered by the zoom box and walked by zoom in and out.
    static QList<int> zoomSteps();

Q_SIGNALS:
    void currentPageChanged(int index);
    void zoomChanged(double factor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double fittedZoom() const;
    int contentHeightAt(double zoom) const;
    void applyZoom(double factor);
    void relayout();
    void updateCurrentPage();
    QSize pageSizePx(int index) const;

    QList<report::PreparedPage> m_pages;
    QList<int> m_pageTops; // content pixels
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    double m_zoom = 1.0;
    bool m_showBackground = false;
    ZoomMode m_mode = ZoomMode::Percent;
    int m_currentPage = -1;
    int m_highlightPage = -1;
    QRectF m_highlightRect;
    QPoint m_dragStart;
    QPoint m_dragScroll;
    bool m_dragging = false;
};

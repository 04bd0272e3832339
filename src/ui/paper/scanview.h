#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QWidget>

// Shows a scanned paper form and reports where on the image (pixels; 0, 0 is the first pixel's
// outer corner) the operator clicks. The wheel zooms around the pointer up to MaxZoom, so a
// reference mark can be picked to a fraction of a scan pixel; the right or middle button drags
// the image. The reference marks picked so far are drawn as numbered crosses; where the
// registration put the page is drawn over the scan: the paper's outline, the template's fields
// and the form's rules it found, in a colour far from the scan's own ink, on a white halo.
class ScanView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double MaxZoom = 16.0; // screen pixels per scan pixel: 1600 %

    explicit ScanView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The marks to draw, in image pixels (a negative point: not picked yet).
    void setMarks(const QList<QPointF> &marks);
    // What the registration placed, in image pixels: the paper's outline, the template's fields,
    // the rules found. An empty overlay draws nothing.
    struct Overlay
    {
        QPolygonF paper;
        QList<QPolygonF> fields;
        QList<QLineF> rules;
    };
    void setOverlay(const Overlay &overlay);
    const Overlay &overlay() const { return m_overlay; }
    // The colour the overlay is drawn in: opposite the hue of the scan's dominant ink, magenta
    // for black or grey ink.
    QColor overlayColour() const { return m_overlayColour; }
    static QColor contrastingColour(const QImage &image);

    // Screen pixels per image pixel; the whole image fits the view at fitZoom().
    double zoom() const;
    double fitZoom() const;
    // Zooms to factor (clamped to fitZoom() .. MaxZoom) keeping the image point under anchor
    // (widget position) where it is.
    void zoomAt(double factor, const QPointF &anchor);
    void fitToView();

    // Image pixel under a widget position, and back.
    QPointF toImage(const QPointF &widgetPos) const;
    QPointF toWidget(const QPointF &imagePos) const;

    QSize sizeHint() const override { return {480, 640}; }

Q_SIGNALS:
    void clicked(const QPointF &imagePixel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void keepInView();
    // Widget position of the image's top-left corner, as it is shown now.
    QPointF shownOrigin() const;

    QImage m_image;
    QList<QPointF> m_marks;
    Overlay m_overlay;
    QColor m_overlayColour = QColor(230, 0, 200);
    double m_zoom = 0;  // 0: fit to the view
    QPointF m_origin;   // widget position of the image's top-left corner when zoomed
    QPointF m_dragFrom; // widget position where a drag started; negative: no drag
    bool m_dragging = false;
};

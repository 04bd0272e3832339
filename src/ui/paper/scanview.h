#pragma once

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QWidget>

// Shows a scanned paper form and reports where on the image (pixels; 0, 0 is the first pixel's
// outer corner) the operator clicks. The wheel zooms around the pointer up to MaxZoom, so a
// reference mark can be picked to a fraction of a scan pixel; the right or middle button drags
// the image. The reference marks picked so far are drawn as numbered crosses, the form's rules
// found by the registration as thin lines.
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
    // Lines to draw over the image (image pixels), e.g. the rules the registration found.
    void setOverlay(const QList<QLineF> &lines);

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

    QImage m_image;
    QList<QPointF> m_marks;
    QList<QLineF> m_overlay;
    double m_zoom = 0;  // 0: fit to the view
    QPointF m_origin;   // widget position of the image's top-left corner when zoomed
    QPointF m_dragFrom; // widget position where a drag started; negative: no drag
    bool m_dragging = false;
};

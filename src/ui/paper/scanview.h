#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

// Shows a scanned paper form scaled into the widget and reports where on the image (pixels) the
// operator clicks; the reference marks picked so far are drawn as numbered crosses.
class ScanView : public QWidget
{
    Q_OBJECT

public:
    explicit ScanView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The marks to draw, in image pixels (a negative point: not picked yet).
    void setMarks(const QList<QPointF> &marks);

    // Image pixel under a widget position, and back.
    QPointF toImage(const QPointF &widgetPos) const;
    QPointF toWidget(const QPointF &imagePos) const;

    QSize sizeHint() const override { return {480, 640}; }

Q_SIGNALS:
    void clicked(const QPointF &imagePixel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF imageRect() const; // where the image is drawn, widget coordinates

    QImage m_image;
    QList<QPointF> m_marks;
};

#include "ui/paper/scanview.h"

#include <QMouseEvent>
#include <QPainter>

ScanView::ScanView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanView"));
    setMinimumSize(240, 320);
    setCursor(Qt::CrossCursor);
}

void ScanView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ScanView::setMarks(const QList<QPointF> &marks)
{
    m_marks = marks;
    update();
}

QRectF ScanView::imageRect() const
{
    if (m_image.isNull())
        return {};
    QSizeF size = m_image.size();
    size.scale(QSizeF(width() - 2, height() - 2), Qt::KeepAspectRatio);
    QRectF rect(QPointF(), size);
    rect.moveCenter(QRectF(this->rect()).center());
    return rect;
}

QPointF ScanView::toImage(const QPointF &widgetPos) const
{
    const QRectF rect = imageRect();
    if (rect.isEmpty())
        return {};
    return {(widgetPos.x() - rect.left()) * m_image.width() / rect.width(),
            (widgetPos.y() - rect.top()) * m_image.height() / rect.height()};
}

QPointF ScanView::toWidget(const QPointF &imagePos) const
{
    const QRectF rect = imageRect();
    if (m_image.isNull())
        return {};
    return {rect.left() + imagePos.x() * rect.width() / m_image.width(),
            rect.top() + imagePos.y() * rect.height() / m_image.height()};
}

void ScanView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_image.isNull()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("请先选择扫描的票据图片"));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(220, 0, 0));
    pen.setWidthF(1.5);
    painter.setPen(pen);
    for (int i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i].x() < 0 || m_marks[i].y() < 0)
            continue;
        const QPointF c = toWidget(m_marks[i]);
        painter.drawLine(c - QPointF(10, 0), c + QPointF(10, 0));
        painter.drawLine(c - QPointF(0, 10), c + QPointF(0, 10));
        painter.drawText(c + QPointF(5, -5), QString::number(i + 1));
    }
}

void ScanView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    const QPointF pixel = toImage(event->position());
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() > m_image.width() || pixel.y() > m_image.height())
        return;
    Q_EMIT clicked(pixel);
}

/*
 * Shows a scanned image that can be zoomed about the pointer and panned. It draws numbered red
 * crosshairs at given image points and an outline overlay in a colour picked to stand out from the
 * scan's ink. Zoom has two modes. An m_zoom of 0 means fitted and centred, worked out from the
 * widget size each time it is used. A positive m_zoom together with m_origin, the widget position
 * of image pixel (0, 0), means zoomed in. toImage and toWidget convert between the two coordinate
 * systems through shownOrigin and zoom. Each zoom, pan or resize either goes through keepInView or
 * falls back to fitting. A left click inside the image emits clicked with the image point.
 */
#include "ui/paper/scanview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

ScanView::ScanView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanView"));
    setMinimumSize(240, 320);
    setCursor(Qt::CrossCursor);
    setToolTip(QStringLiteral("滚轮放大缩小（以指针为中心），右键或中键拖动图片，左键点选参考点"));
}

void ScanView::setImage(const QImage &image)
{
    m_image = image;
    // The old overlay is in the old image's pixels, so a new image drops it and starts fitted.
    m_overlay = {};
    m_overlayColour = contrastingColour(image);
    fitToView();
}

QColor ScanView::contrastingColour(const QImage &image)
{
    if (image.isNull())
        return QColor(230, 0, 200);
    // Hues of the coloured ink, from a sample of the pixels (paper and lid are nearly grey).
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    // About 250 000 pixels are sampled whatever the size: a 5000 × 7000 scan gives step
    // int(sqrt(140)) = 11, about 455 × 637 samples.
    const int step = std::max(1, int(std::sqrt(double(rgb.width()) * rgb.height() / 250000.0)));
    std::array<double, 36> hues{};
    qint64 samples = 0, coloured = 0;
    for (int y = 0; y < rgb.height(); y += step) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += step) {
            ++samples;
            const QColor c = QColor::fromRgb(line[x]);
            // Greys, near-blacks and near-whites are not counted as ink.
            if (c.hsvSaturation() < 70 || c.value() < 40 || c.value() > 235)
                continue;
            ++coloured;
            // 36 bins of 10 degrees each, weighted by saturation.
            hues[std::clamp(c.hsvHue(), 0, 359) / 10] += c.hsvSaturation();
        }
    }
    // Less than one coloured sample in a thousand counts as uncoloured print.
    if (coloured * 1000 < samples)
        return QColor(230, 0, 200); // black or grey print: magenta stands out
    // Takes the hue opposite the middle of the heaviest bin: blue ink in bin 21 (210 to 219
    // degrees) gives 215, then (215 + 180) % 360 = 35.
    const int dominant = int(std::max_element(hues.begin(), hues.end()) - hues.begin()) * 10 + 5;
    int hue = (dominant + 180) % 360;
    if (hue >= 45 && hue <= 80)
        hue = 30; // yellow does not show on white paper: orange
    return QColor::fromHsv(hue, 255, 225);
}

void ScanView::setMarks(const QList<QPointF> &marks)
{
    m_marks = marks;
    update();
}

void ScanView::setOverlay(const Overlay &overlay)
{
    m_overlay = overlay;
    update();
}

double ScanView::fitZoom() const
{
    if (m_image.isNull())
        return 1;
    // The largest zoom that shows the whole image with a pixel to spare on each side.
    return std::min((width() - 2) / double(m_image.width()), (height() - 2) / double(m_image.height()));
}

double ScanView::zoom() const
{
    return m_zoom > 0 ? m_zoom : fitZoom();
}

void ScanView::fitToView()
{
    m_zoom = 0;
    update();
}

void ScanView::zoomAt(double factor, const QPointF &anchor)
{
    if (m_image.isNull())
        return;
    const double fit = fitZoom();
    // Clamped between the fitted zoom and MaxZoom, or to fit if fit is already larger. Anything
    // within 0.01 % of fit returns to fitted mode, so zooming out ends exactly fitted and centred.
    const double target = std::clamp(factor, fit, std::max(fit, MaxZoom));
    if (target <= fit * 1.0001) {
        fitToView();
        return;
    }
    // The anchor's image pixel is taken at the old zoom before m_zoom changes; the origin then
    // moves so that pixel stays under the anchor: origin = anchor − pixel × zoom.
    const QPointF pixel = toImage(anchor);
    m_zoom = target;
    m_origin = anchor - pixel * m_zoom;
    keepInView();
    update();
}

void ScanView::keepInView()
{
    // The image never leaves a gap on a side while it is larger than the view there.
    const QSizeF shown(m_image.width() * m_zoom, m_image.height() * m_zoom);
    const auto clampAxis = [](double origin, double shownSize, double viewSize) {
        // On an axis where the image is smaller than the view it is centred. Where it is larger,
        // the origin stays between viewSize − shownSize and 0: a 1000 px wide image in a 400 px
        // view keeps x between −600 and 0.
        if (shownSize <= viewSize)
            return (viewSize - shownSize) / 2;
        return std::clamp(origin, viewSize - shownSize, 0.0);
    };
    m_origin = QPointF(clampAxis(m_origin.x(), shown.width(), width()),
                       clampAxis(m_origin.y(), shown.height(), height()));
}

QPointF ScanView::shownOrigin() const
{
    // Fitted, the image is centred; zoomed, it lies where panning left it.
    const double z = zoom();
    return m_zoom > 0 ? m_origin
                      : QPointF((width() - m_image.width() * z) / 2, (height() - m_image.height() * z) / 2);
}

QPointF ScanView::toImage(const QPointF &widgetPos) const
{
    if (m_image.isNull())
        return {};
    return (widgetPos - shownOrigin()) / zoom();
}

QPointF ScanView::toWidget(const QPointF &imagePos) const
{
    if (m_image.isNull())
        return {};
    return shownOrigin() + imagePos * zoom();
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
    // Only the part in view is drawn: a 600 dpi scan is large. Zoomed in, pixels stay sharp so
    // the operator sees where one ends.
    const QRectF visible = QRectF(toImage(QPointF(0, 0)), toImage(QPointF(width(), height())))
                               .intersected(QRectF(m_image.rect()));
    // toAlignedRect rounds outwards, so partly visible pixels at the edges are drawn; the second
    // intersection keeps the rectangle inside the image.
    const QRect source = visible.toAlignedRect().intersected(m_image.rect());
    if (!source.isEmpty()) {
        // Smoothing only below 200 %.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom() < 2);
        // One is added to bottomRight because QRect's bottomRight is the last pixel, not one past
        // it.
        painter.drawImage(QRectF(toWidget(source.topLeft()), toWidget(source.bottomRight() + QPoint(1, 1))),
                          m_image, source);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const auto toScreen = [&](const QPolygonF &polygon) {
        QPolygonF screen;
        for (const QPointF &p : polygon)
            screen.append(toWidget(p));
        return screen;
    };
    // Each stroke twice: a white halo, then the colour, so it shows on ink and paper alike.
    for (const bool halo : {true, false}) {
        const QColor colour = halo ? QColor(255, 255, 255, 200) : m_overlayColour;
        const double extra = halo ? 2.0 : 0.0;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 2.5 + extra, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        if (!m_overlay.paper.isEmpty())
            painter.drawPolygon(toScreen(m_overlay.paper));
        painter.setPen(QPen(colour, 1.2 + extra));
        for (const QLineF &line : std::as_const(m_overlay.rules))
            painter.drawLine(QLineF(toWidget(line.p1()), toWidget(line.p2())));
        QColor fill = m_overlayColour;
        // The halo pass draws the field outlines without fill, so the fill is laid down only once.
        fill.setAlpha(halo ? 0 : 45);
        painter.setBrush(fill);
        painter.setPen(QPen(colour, 1.0 + extra, halo ? Qt::SolidLine : Qt::DashLine));
        for (const QPolygonF &field : std::as_const(m_overlay.fields))
            painter.drawPolygon(toScreen(field));
    }
    painter.setBrush(Qt::NoBrush);
    QPen pen(QColor(220, 0, 0));
    pen.setWidthF(1.5);
    painter.setPen(pen);
    for (int i = 0; i < m_marks.size(); ++i) {
        // A negative coordinate marks a point not yet set; it is skipped but keeps its number,
        // since the labels are index + 1.
        if (m_marks[i].x() < 0 || m_marks[i].y() < 0)
            continue;
        const QPointF c = toWidget(m_marks[i]);
        painter.drawLine(c - QPointF(10, 0), c + QPointF(10, 0));
        painter.drawLine(c - QPointF(0, 10), c + QPointF(0, 10));
        painter.drawText(c + QPointF(5, -5), QString::number(i + 1));
    }
    // The zoom on a dark plate, readable over paper and background alike.
    const QString zoomText = QStringLiteral("%1 %").arg(qRound(zoom() * 100));
    QRectF plate = painter.fontMetrics().boundingRect(zoomText).adjusted(-5, -3, 5, 3);
    // The plate sits 4 px in from the top right corner.
    plate.moveTopRight(QPointF(width() - 4, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(plate, 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(plate, Qt::AlignCenter, zoomText);
}

void ScanView::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull())
        return;
    // The right or middle button starts a pan; it only moves the image when zoomed in, see
    // mouseMoveEvent.
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_dragging = true;
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pixel = toImage(event->position());
    // Clicks on the background around the image are ignored; pixel coordinates are fractional,
    // from 0 up to the image size inclusive.
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() > m_image.width() || pixel.y() > m_image.height())
        return;
    Q_EMIT clicked(pixel);
}

void ScanView::mouseMoveEvent(QMouseEvent *event)
{
    // When fitted there is nothing to pan.
    if (!m_dragging || m_zoom <= 0)
        return;
    // Moves by the change since the last move event, so the image follows the pointer.
    m_origin += event->position() - m_dragFrom;
    m_dragFrom = event->position();
    keepInView();
    update();
}

void ScanView::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragging) {
        m_dragging = false;
        setCursor(Qt::CrossCursor);
    }
}

void ScanView::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units, and each notch multiplies the zoom by 1.25 (a notch back divides by
    // it): two notches from 100 % give 156 %. A purely horizontal wheel has y 0 and is ignored.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || m_image.isNull())
        return;
    zoomAt(zoom() * std::pow(1.25, steps), event->position());
    event->accept();
}

void ScanView::resizeEvent(QResizeEvent *)
{
    // A zoom no larger than the new fit reverts to fitted mode; a larger one gets its origin
    // clamped to the new size. Fitted mode needs nothing here because it is worked out from the
    // size when used.
    if (m_zoom > 0) {
        if (m_zoom <= fitZoom())
            m_zoom = 0;
        else
            keepInView();
    }
}

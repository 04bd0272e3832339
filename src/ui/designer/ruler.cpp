/*
 * Draws a millimetre ruler along one side of the view. setMapping stores where 0 mm falls in
 * pixels and how many pixels a millimetre takes, and setMarker stores a position to highlight;
 * both only schedule a repaint. paintEvent derives tick and label spacing from the scale, walks
 * from the first tick before the widget's start to the last visible millimetre, and draws the
 * marker last, on top of the ticks.
 */
#include "ruler.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace designer {

Ruler::Ruler(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_marker(std::numeric_limits<double>::quiet_NaN())
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness);
    else
        setFixedWidth(Thickness);
}

void Ruler::setMapping(double originPixels, double pixelsPerMm)
{
    if (originPixels == m_origin && pixelsPerMm == m_scale)
        return;
    m_origin = originPixels;
    // A zero or negative scale falls back to 1, so the spacing loops in paintEvent always end.
    m_scale = pixelsPerMm > 0.0 ? pixelsPerMm : 1.0;
    update();
}

void Ruler::setMarker(double mm)
{
    m_marker = mm;
    update();
}

void Ruler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(246, 246, 246));
    painter.setPen(QColor(150, 150, 150));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    if (horizontal)
        painter.drawLine(0, height() - 1, width(), height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height());

    // Ticks every mm when they stay 3 px apart, else every 5 or 10 mm; numbers where they fit.
    double tick = 1.0;
    // Example at 0.5 px/mm: 1 mm ticks would be 0.5 px apart, 5 mm ticks 2.5 px, 10 mm ticks 5 px,
    // so ticks fall every 10 mm. Labels need 40 px, giving 5, then 25, then 50 px, so they fall
    // every 100 mm.
    while (tick * m_scale < 3.0)
        tick *= tick == 1.0 ? 5.0 : 2.0;
    double labelStep = 10.0;
    while (labelStep * m_scale < 40.0)
        labelStep *= labelStep == 10.0 ? 5.0 : 2.0;

    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    // The first tick is rounded down to a multiple of the step, so ticks keep their mm values as
    // the view scrolls. For an origin of 35 px at 2 px/mm with 1 mm ticks, the first tick is -18
    // mm, drawn at -1 px.
    const double first = std::floor(-m_origin / m_scale / tick) * tick;
    const double last = (length - m_origin) / m_scale;
    painter.setPen(QColor(70, 70, 70));
    for (double mm = first; mm <= last; mm += tick) {
        // Rounding to thousandths removes the drift from adding the step again and again. The 1e-6
        // added below lets a value just under a multiple still count as on it.
        const double rounded = std::round(mm * 1000.0) / 1000.0;
        const int at = int(std::lround(m_origin + rounded * m_scale));
        const bool isLabel = std::fmod(std::abs(rounded) + 1e-6, labelStep) < 1e-3;
        const bool isFive = std::fmod(std::abs(rounded) + 1e-6, 5.0) < 1e-3;
        // Labelled ticks nearly span the ruler, 5 mm ticks take half of it and the rest a quarter.
        const int size = isLabel ? Thickness - 2 : (isFive ? Thickness / 2 : Thickness / 4);
        if (horizontal)
            painter.drawLine(at, Thickness - size, at, Thickness - 1);
        else
            painter.drawLine(Thickness - size, at, Thickness - 1, at);
        if (isLabel) {
            const QString text = QString::number(rounded, 'f', 0);
            if (horizontal) {
                painter.drawText(at + 2, 10, text);
            } else {
                painter.save();
                painter.translate(10, at - 2);
                painter.rotate(-90);
                painter.drawText(0, 0, text);
                painter.restore();
            }
        }
    }
    if (!std::isnan(m_marker)) {
        const int at = int(std::lround(m_origin + m_marker * m_scale));
        painter.setPen(QColor(0, 120, 215));
        if (horizontal)
            painter.drawLine(at, 0, at, Thickness);
        else
            painter.drawLine(0, at, Thickness, at);
    }
}

} // namespace designer

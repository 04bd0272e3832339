#include "report/barcodepainter.h"

#include "report/barcodeplacement.h"
#include "report/barcodesymbol.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>

namespace report {

namespace {

void paintRefused(QPainter &painter, const QRectF &rect)
{
    QPen pen(QColor(200, 0, 0));
    pen.setCosmetic(true);
    pen.setWidthF(1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomLeft());
}

} // namespace

void BarcodePainter::paint(QPainter &painter, const QRectF &rectMm, const BarcodeSymbol *symbol)
{
    painter.save();
    if (!symbol || !symbol->isValid()) {
        paintRefused(painter, rectMm.normalized());
        painter.restore();
        return;
    }
    // Placed in device dots when the page is only scaled and moved (screen, printer, image, PDF),
    // so each module is a whole number of dots and every bar keeps its width.
    QRectF box = rectMm;
    double dot = 0;
    const QTransform transform = painter.worldTransform();
    if (transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0) {
        box = transform.mapRect(rectMm);
        dot = 1;
        painter.resetTransform();
    }
    const BarcodePlacement placement = BarcodePlacement::fit(*symbol, box, dot);
    if (!placement.isValid()) {
        paintRefused(painter, box.normalized());
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPaintEngine *engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster) {
        // Pixels: rectangles on whole dots fill exactly, and far quicker than one path.
        QList<QRectF> bars;
        bars.reserve(symbol->bars.size());
        for (const QRectF &bar : symbol->bars)
            bars.append(placement.map(bar));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRects(bars);
    } else {
        // PDF and printers: one filled area, so that viewers show no seam where modules touch.
        QPainterPath bars;
        bars.setFillRule(Qt::WindingFill);
        for (const QRectF &bar : symbol->bars)
            bars.addRect(placement.map(bar));
        painter.fillPath(bars, Qt::black);
    }

    if (!symbol->labels.isEmpty()) {
        const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        for (const BarcodeSymbol::Label &label : symbol->labels) {
            // The font measured in the painter's units (dots or mm): point size = height * 72 / dpi.
            QFont font(QStringLiteral("Arial"));
            font.setPointSizeF(qMax(0.1, label.size * placement.module * 72.0 / dpi));
            painter.setFont(font);
            const QPointF at = placement.map(label.position);
            const double width = painter.fontMetrics().horizontalAdvance(label.text);
            double x = at.x();
            if (label.anchor == BarcodeSymbol::Label::Anchor::Centre)
                x -= width / 2;
            else if (label.anchor == BarcodeSymbol::Label::Anchor::Right)
                x -= width;
            painter.drawText(QPointF(x, at.y()), label.text);
        }
    }
    painter.restore();
}

} // namespace report

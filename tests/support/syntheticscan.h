#pragma once

// Scans of a paper form that the tests draw themselves: boxes and rules at known page positions
// (mm), turned, drawn at a scanner's resolution with antialiasing and saved as PNG or JPEG with
// that resolution in the file, on a darker background or cropped to the sheet. The drawing's
// transform is the truth the registration is measured against.

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QtMath>

namespace SyntheticScan {

struct Form
{
    QSizeF paper;             // mm, as printed
    QList<QRectF> boxes;      // mm
    QList<QLineF> rules;      // mm, horizontal or vertical, besides the boxes' edges
    double stroke = 0.3;      // mm
};

struct Scan
{
    QByteArray file;          // PNG or JPEG bytes
    QTransform pageToPixel;   // page mm to scan point (0, 0 at the first pixel's outer corner)
};

// A receipt form as shops buy it: a heading row of two boxes, an item table, three total boxes.
inline Form receiptForm(const QSizeF &paper)
{
    Form form;
    form.paper = paper;
    const double w = paper.width() - 20;
    const double tableBottom = paper.height() - 27;
    form.boxes = {QRectF(10, 10, w * 0.45, 12), QRectF(10 + w * 0.5, 10, w * 0.5, 12),
                  QRectF(10, 26, w, tableBottom - 26),
                  QRectF(10, tableBottom + 4, w * 0.3, 12),
                  QRectF(10 + w * 0.35, tableBottom + 4, w * 0.3, 12),
                  QRectF(10 + w * 0.7, tableBottom + 4, w * 0.3, 12)};
    for (double y = 36; y < tableBottom - 5; y += 10)
        form.rules.append(QLineF(10, y, 10 + w, y));
    for (double x = 10 + w / 4; x < 10 + w - 5; x += w / 4)
        form.rules.append(QLineF(x, 26, x, tableBottom));
    return form;
}

// Every straight line of the form: the boxes' edges and the rules.
inline QList<QLineF> allLines(const Form &form)
{
    QList<QLineF> lines = form.rules;
    for (const QRectF &box : form.boxes) {
        lines.append(QLineF(box.topLeft(), box.topRight()));
        lines.append(QLineF(box.bottomLeft(), box.bottomRight()));
        lines.append(QLineF(box.topLeft(), box.bottomLeft()));
        lines.append(QLineF(box.topRight(), box.bottomRight()));
    }
    return lines;
}

// dpi: the scanner's resolution; degrees: how the sheet lies turned on the glass (clockwise);
// sheetEdges: a grey background around the sheet (lid open), else the scan is cropped to the
// sheet; format "png" or "jpg" (quality 85). rough: what a real scanner adds, an uneven
// background, the sheet's shadow along two edges and grain in every pixel.
inline Scan draw(const Form &form, double dpi, double degrees, bool sheetEdges,
                 const char *format, bool rough = false)
{
    const double perMm = dpi / 25.4;
    QSize size;
    QPointF centre;
    if (sheetEdges) {
        // The sheet lies off the glass's centre, with a margin of background all round.
        const QRectF turned = QTransform().rotate(degrees).mapRect(
            QRectF(QPointF(-form.paper.width() / 2, -form.paper.height() / 2), form.paper));
        size = QSize(qCeil((turned.width() + 23) * perMm), qCeil((turned.height() + 19) * perMm));
        centre = QPointF((-turned.left() + 8) * perMm, (-turned.top() + 11) * perMm);
    } else {
        size = QSize(qRound(form.paper.width() * perMm), qRound(form.paper.height() * perMm));
        centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    }
    Scan scan;
    scan.pageToPixel = QTransform::fromTranslate(-form.paper.width() / 2, -form.paper.height() / 2)
        * QTransform().rotate(degrees) * QTransform::fromScale(perMm, perMm)
        * QTransform::fromTranslate(centre.x(), centre.y());

    QImage image(size, QImage::Format_RGB32);
    image.fill(sheetEdges ? QColor(96, 98, 104) : QColor(252, 251, 247));
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    {
        QPainter painter(&image);
        if (rough && sheetEdges) {
            QLinearGradient light(0, 0, size.width(), size.height());
            light.setColorAt(0, QColor(40, 40, 46));
            light.setColorAt(1, QColor(130, 128, 120));
            painter.fillRect(image.rect(), light);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(scan.pageToPixel);
        if (rough)
            painter.fillRect(QRectF(QPointF(0.5, 0.5), form.paper), QColor(25, 25, 25));
        painter.fillRect(QRectF(QPointF(0, 0), form.paper), QColor(252, 251, 247));
        // Forms are printed in colour; red reads dark enough in grey.
        const QColor ink(170, 30, 35);
        painter.setPen(QPen(ink, form.stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF &box : form.boxes)
            painter.drawRect(box);
        painter.setPen(QPen(ink, form.stroke, Qt::SolidLine, Qt::FlatCap));
        for (const QLineF &rule : form.rules)
            painter.drawLine(rule);
        // Printed captions, which are no rules.
        QFont font;
        font.setPixelSize(3);
        painter.setFont(font);
        for (const QRectF &box : form.boxes)
            painter.drawText(box.topLeft() + QPointF(1.5, 4), QStringLiteral("合计金额 Total"));
    }
    if (rough) {
        QRandomGenerator grain(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int d = int(grain.bounded(17)) - 8;
                const QRgb p = line[x];
                line[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255),
                               qBound(0, qBlue(p) + d, 255));
            }
        }
    }
    QBuffer buffer(&scan.file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return scan;
}

} // namespace SyntheticScan

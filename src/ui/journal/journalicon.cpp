/*
 * Draws the ledger icon with QPainter onto transparent pixmaps of 32 and 64 pixels and adds both
 * to one QIcon, so the icon can supply either size.
 */
#include "journalicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace JournalIcon {

QIcon icon()
{
    QIcon icon;
    for (int size : {32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // All coordinates below are in 32 units; at 64 pixels the factor 2 doubles every shape and
        // pen.
        painter.scale(size / 32.0, size / 32.0);
        // Cover and pages.
        painter.setPen(QPen(QColor(0x3b, 0x5b, 0x8c), 1.2));
        painter.setBrush(QColor(0x5b, 0x84, 0xc4));
        painter.drawRoundedRect(QRectF(5.5, 3.5, 21, 25), 2, 2);
        painter.setBrush(QColor(0xfb, 0xfb, 0xf6));
        painter.setPen(QPen(QColor(0x9a, 0x9a, 0x90), 0.8));
        painter.drawRect(QRectF(9.5, 5.5, 15, 21));
        // Ruled lines, the first two as a receipt's header.
        painter.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 1.2));
        painter.drawLine(QPointF(12, 9), QPointF(22, 9));
        painter.setPen(QPen(QColor(0x6b, 0x6b, 0x6b), 1));
        for (double y : {13.0, 16.5, 20.0, 23.5})
            painter.drawLine(QPointF(12, y), QPointF(22, y));
        // Binding rings.
        painter.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.2));
        painter.setBrush(Qt::NoBrush);
        for (double y : {8.0, 16.0, 24.0})
            painter.drawEllipse(QPointF(7.5, y), 1.8, 1.8);
        // Painting ends before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace JournalIcon

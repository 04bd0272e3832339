/*
 * Builds the preview toolbar's icons as QIcons backed by a custom QIconEngine that paints vector
 * strokes on a 24 by 24 grid. paint() asks pixmap() for a bitmap at the device pixel ratio, and
 * pixmap() looks each kind, size and mode up in QPixmapCache before drawing. Only a cache miss
 * reaches draw(), which picks the strokes for the kind and uses the helpers for a paper sheet, a
 * magnifier and a navigation arrow. A disabled icon is the same drawing at reduced opacity.
 */
#include "ui/preview/previewicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace PreviewIcons {

namespace {

const QColor Ink(0x33, 0x3d, 0x4a);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Accent(0x2b, 0x6c, 0xc4);

// Paper-filled rectangle drawn with whatever pen the caller set, used as the page shape in several
// icons.
void sheet(QPainter &p, const QRectF &r)
{
    p.setBrush(Paper);
    p.drawRect(r);
}

// The sign decides the marks inside the lens: "+" draws a horizontal and a vertical bar, "-" only
// the horizontal one, and any other string (the find icon passes an empty one) only the lens and
// handle.
void magnifier(QPainter &p, const QString &sign)
{
    p.setBrush(Paper);
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(20.5, 20.5));
    p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    if (sign == QLatin1String("+") || sign == QLatin1String("-"))
        p.drawLine(QPointF(6, 9), QPointF(12, 9));
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(9, 6), QPointF(9, 12));
}

// right swaps which x holds the chevron's tip and which its open side: pointing right the tip is
// at 16 and the back at 8, pointing left the reverse; toEnd adds an upright bar just past the tip,
// at 19 or at 5.
void arrow(QPainter &p, bool right, bool toEnd)
{
    QPainterPath path;
    const double tip = right ? 16 : 8;
    const double back = right ? 8 : 16;
    path.moveTo(back, 5);
    path.lineTo(tip, 12);
    path.lineTo(back, 19);
    p.setPen(QPen(Ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    if (toEnd) {
        const double bar = right ? 19 : 5;
        p.drawLine(QPointF(bar, 5), QPointF(bar, 19));
    }
}

// Draws on a 24 x 24 grid, scaled to the asked size.
void draw(QPainter &p, Kind kind)
{
    // Default outline pen for every kind; a case that needs another stroke sets its own pen after
    // drawing its sheets.
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case Kind::Print:
        sheet(p, QRectF(7, 2.5, 10, 7));
        p.setBrush(QColor(0xd7, 0xdc, 0xe3));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 8.5), 2, 2);
        sheet(p, QRectF(7, 14, 10, 7.5));
        p.setPen(QPen(QColor(0x2e, 0xa0, 0x43), 2));
        p.drawPoint(QPointF(18.5, 11.5));
        break;
    case Kind::Open:
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        p.drawRect(QRectF(2.5, 5.5, 8, 3));
        p.drawRect(QRectF(2.5, 7.5, 19, 12.5));
        break;
    case Kind::Save:
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        sheet(p, QRectF(6.5, 3, 11, 7));
        p.setBrush(QColor(0xd7, 0xdc, 0xe3));
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case Kind::Export: {
        sheet(p, QRectF(3.5, 2.5, 12, 17));
        p.setPen(QPen(Accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(10, 14), QPointF(20.5, 14));
        QPainterPath head;
        head.moveTo(17, 10.5);
        head.lineTo(20.8, 14);
        head.lineTo(17, 17.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(head);
        break;
    }
    case Kind::ZoomIn:
        magnifier(p, QStringLiteral("+"));
        break;
    case Kind::ZoomOut:
        magnifier(p, QStringLiteral("-"));
        break;
    case Kind::Find:
        magnifier(p, QString());
        break;
    case Kind::ZoomActual: {
        sheet(p, QRectF(4.5, 2.5, 15, 19));
        QFont font;
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Accent);
        p.drawText(QRectF(4.5, 2.5, 15, 19), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case Kind::PageWidth:
        sheet(p, QRectF(5.5, 2.5, 13, 19));
        p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(1.5, 12), QPointF(22.5, 12));
        p.drawLine(QPointF(1.5, 9.5), QPointF(1.5, 14.5));
        p.drawLine(QPointF(22.5, 9.5), QPointF(22.5, 14.5));
        break;
    case Kind::WholePage:
        sheet(p, QRectF(6.5, 4.5, 11, 15));
        p.setPen(QPen(Accent, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (const QPointF &c : {QPointF(3, 3), QPointF(21, 3), QPointF(3, 21), QPointF(21, 21)}) {
            const double dx = c.x() < 12 ? 3 : -3;
            const double dy = c.y() < 12 ? 3 : -3;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
        break;
    case Kind::Outline:
        sheet(p, QRectF(2.5, 2.5, 7, 9));
        sheet(p, QRectF(2.5, 13.5, 7, 8));
        p.setBrush(QColor(0xd7, 0xdc, 0xe3));
        p.drawRect(QRectF(12.5, 2.5, 9, 19));
        break;
    case Kind::PageSetup:
        sheet(p, QRectF(4.5, 2.5, 15, 19));
        p.setPen(QPen(Accent, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7.5, 5.5, 9, 13));
        break;
    case Kind::First:
        arrow(p, false, true);
        break;
    case Kind::Previous:
        arrow(p, false, false);
        break;
    case Kind::Next:
        arrow(p, true, false);
        break;
    case Kind::Last:
        arrow(p, true, true);
        break;
    case Kind::Close:
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
}

class Engine : public QIconEngine
{
public:
    explicit Engine(Kind kind) : m_kind(kind) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawing at rect size times the device pixel ratio keeps the icon sharp on high-DPI
        // screens; a 24 by 24 rect at ratio 2 asks for a 48 by 48 pixmap, which drawPixmap then
        // fits into the rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    // Every preview window shows the same icons, and a toolbar asks again at each repaint: each
    // size and look is drawn once per program run and kept in Qt's pixmap cache (drawing them
    // afresh cost each new preview window about 3 million instructions).
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // An empty size would make a null pixmap and a cache entry for nothing.
        if (size.isEmpty())
            return QPixmap();
        // The state is left out of the key because draw() ignores it; the mode is part of it
        // because the disabled look differs. A ZoomIn at 48 by 48 in Normal mode and in Disabled
        // mode gets two entries.
        const QString key = QStringLiteral("piaoju-preview-icon:%1:%2x%3:%4")
                                .arg(int(m_kind))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        // Filling with transparent first keeps the area outside the strokes see-through, since a
        // new QPixmap's content is undefined.
        pixmap = QPixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            // Maps the 24-unit grid onto the asked size, for example by 2 on each axis for 48 by
            // 48, so every stroke width and coordinate in draw() scales with it.
            painter.scale(size.width() / 24.0, size.height() / 24.0);
            if (mode == QIcon::Disabled)
                painter.setOpacity(0.35);
            draw(painter, m_kind);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    // QIcon calls clone() when it detaches a copy, so the copy needs its own engine of the same
    // kind.
    QIconEngine *clone() const override { return new Engine(m_kind); }

private:
    Kind m_kind;
};

} // namespace

QIcon icon(Kind kind)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new Engine(kind));
}

} // namespace PreviewIcons

#include "icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Icons {

QIcon fromSvg(const QString &name)
{
    // Drawn here rather than left to an icon-engine plug-in, so the icons never depend on one
    // being installed; each size is rendered from the vector art, never scaled from a bitmap.
    // An icon may bring a drawing of its own for the small sizes, laid on the 16-pixel grid.
    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    const QString smallPath = QStringLiteral(":/icons/%1-16.svg").arg(name);
    QSvgRenderer small;
    if (QFile::exists(smallPath))
        small.load(smallPath);
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 96}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        (size <= 20 && small.isValid() ? small : renderer).render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon design() { return fromSvg(QStringLiteral("design")); }
QIcon print() { return fromSvg(QStringLiteral("print")); }
QIcon clear() { return fromSvg(QStringLiteral("clear")); }
QIcon phone() { return fromSvg(QStringLiteral("phone")); }
QIcon windowIcon() { return fromSvg(QStringLiteral("window")); }
QIcon programIcon() { return fromSvg(QStringLiteral("program")); }

} // namespace Icons

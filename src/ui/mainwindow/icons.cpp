#include "icons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace Icons {

namespace {

// Drawn here rather than left to an icon-engine plug-in, so the icons never depend on one being
// installed; each size is rendered from the vector art, never scaled from a bitmap. An icon may
// bring a drawing of its own for the small sizes, laid on the 16-pixel grid. Sizes are rendered
// when first asked for, not all up front: the toolbar needs one size of each icon, and drawing
// every size of every icon took about a seventh of the start-up's instructions.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString &name)
        : m_name(name)
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(state);
        const int side = std::min(size.width(), size.height());
        if (side <= 0 || !renderer(false).isValid())
            return QPixmap();
        QPixmap &normal = m_pixmaps[side];
        if (normal.isNull()) {
            normal = QPixmap(side, side);
            normal.fill(Qt::transparent);
            QPainter painter(&normal);
            painter.setRenderHint(QPainter::Antialiasing);
            const bool useSmall = side <= 20 && renderer(true).isValid();
            renderer(useSmall).render(&painter);
        }
        if (mode == QIcon::Normal || !qApp)
            return normal;
        // Disabled and selected looks come from the style, as for any pixmap icon.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        painter->drawPixmap(rect, drawn);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        if (!renderer(false).isValid())
            return {};
        QList<QSize> sizes;
        for (int side : {16, 20, 24, 32, 40, 48, 64, 96})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("piaoju-svg"); }
    QIconEngine *clone() const override { return new SvgIconEngine(m_name); }
    bool isNull() override { return !renderer(false).isValid(); }

private:
    QSvgRenderer &renderer(bool small)
    {
        if (!m_loaded) {
            m_loaded = true;
            m_large.load(QStringLiteral(":/icons/%1.svg").arg(m_name));
            const QString smallPath = QStringLiteral(":/icons/%1-16.svg").arg(m_name);
            if (QFile::exists(smallPath))
                m_small.load(smallPath);
        }
        return small ? m_small : m_large;
    }

    QString m_name;
    bool m_loaded = false;
    QSvgRenderer m_large;
    QSvgRenderer m_small;
    QHash<int, QPixmap> m_pixmaps;
};

} // namespace

QIcon fromSvg(const QString &name)
{
    if (!QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name)))
        return QIcon();
    return QIcon(new SvgIconEngine(name));
}

QIcon design() { return fromSvg(QStringLiteral("design")); }
QIcon print() { return fromSvg(QStringLiteral("print")); }
QIcon clear() { return fromSvg(QStringLiteral("clear")); }
QIcon phone() { return fromSvg(QStringLiteral("phone")); }
QIcon windowIcon() { return fromSvg(QStringLiteral("window")); }
QIcon programIcon() { return fromSvg(QStringLiteral("program")); }

} // namespace Icons

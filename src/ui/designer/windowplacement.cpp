/*
 * Restores, saves and corrects a top-level window's geometry under a settings key, using /size,
 * /pos and /maximised entries. restore and keepOnScreen both go through fitted. fitted works
 * against the free area of the window's screen, or of the primary screen when the window has none
 * yet.
 */
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace designer {

namespace {

QRect availableFor(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QRect WindowPlacement::fitted(const QRect &wanted, bool placeKnown, const QRect &available,
                              const QMargins &frame)
{
    // With no screen area known, the wanted geometry is used unchanged.
    if (available.isEmpty())
        return wanted;
    const QRect room = available.marginsRemoved(frame);
    // Example: 1600×1000 wanted on a 1366×728 free area with the default frame leaves room of
    // 1358×694, which becomes the size. expandedTo keeps the size at least 1×1.
    const QSize size = wanted.size().boundedTo(room.size()).expandedTo(QSize(1, 1));
    QRect placed(wanted.topLeft(), size);
    // The frame is added back for this test, so a window whose title bar would lie above the area
    // is centred instead.
    if (placeKnown && available.contains(placed.marginsAdded(frame)))
        return placed;
    placed.moveCenter(room.center());
    return placed;
}

void WindowPlacement::restore(QWidget *window, const QSettings &settings, const QString &key,
                              const QSize &firstSize)
{
    const QSize size = settings.value(key + QStringLiteral("/size")).toSize();
    const QVariant place = settings.value(key + QStringLiteral("/pos"));
    // A missing or empty size falls back to firstSize. A missing position leaves placeKnown false,
    // so the window is centred.
    const QRect wanted(place.isValid() ? place.toPoint() : QPoint(),
                       size.isValid() && !size.isEmpty() ? size : firstSize);
    window->setGeometry(fitted(wanted, place.isValid(), availableFor(window)));
    if (settings.value(key + QStringLiteral("/maximised")).toBool())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void WindowPlacement::save(const QWidget *window, QSettings &settings, const QString &key)
{
    const bool maximised = window->isMaximized() || window->isFullScreen();
    // A maximised or full-screen window saves its normal geometry, so the next restore does not
    // open a normal window covering the whole screen.
    const QRect normal = maximised ? window->normalGeometry() : window->geometry();
    settings.setValue(key + QStringLiteral("/size"), normal.size());
    settings.setValue(key + QStringLiteral("/pos"), normal.topLeft());
    settings.setValue(key + QStringLiteral("/maximised"), maximised);
}

void WindowPlacement::keepOnScreen(QWidget *window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    window->setGeometry(fitted(window->geometry(), true, availableFor(window)));
}

} // namespace designer

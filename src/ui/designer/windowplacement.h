#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QSettings;
class QWidget;

namespace designer {

// Where a top-level window opens: the size and place it had when last closed, kept within the
// screen it opens on. A size kept from a larger screen shrinks to this one, a place off it is
// given up for the middle of the screen; a window never opens taller than a 1366 × 768 laptop's
// screen.
class WindowPlacement
{
public:
    // Room the window manager's frame takes around the window (title bar and borders), before
    // the window is shown and the real frame known.
    static constexpr QMargins FrameAllowance{4, 30, 4, 4};

    // The geometry (without frame) for a window that wants `wanted` on a screen whose free area
    // is `available`: the size bounded by the area less the frame, the place kept only where the
    // whole window with its frame lies on the area, otherwise centred. An invalid `wanted`
    // position (placeKnown false) is centred too.
    static QRect fitted(const QRect &wanted, bool placeKnown, const QRect &available,
                        const QMargins &frame = FrameAllowance);

    // Sizes and places window from settings under key (its first size when nothing is kept).
    static void restore(QWidget *window, const QSettings &settings, const QString &key,
                        const QSize &firstSize);
    // Keeps the window's size and place (its normal ones when maximised) under key.
    static void save(const QWidget *window, QSettings &settings, const QString &key);
    // Brings the window as it stands within its screen.
    static void keepOnScreen(QWidget *window);
};

} // namespace designer

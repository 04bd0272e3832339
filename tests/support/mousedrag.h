#pragma once

// A left-button drag as the operator makes it: press, a few even moves, release.

#include <QPoint>
#include <QTest>
#include <QWidget>

#include <functional>

// Drags on widget from `from` to `to` in `steps` even moves; beforeRelease runs while the button
// is still down (to look at what the drag shows).
inline void mouseDrag(QWidget *widget, QPoint from, QPoint to, int steps = 2,
                      const std::function<void()> &beforeRelease = {})
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    if (beforeRelease)
        beforeRelease();
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <QtGlobal>

// Finds a window's widget by its object name, as a test reaches the main window's private fields
// and buttons. A name that is not there stops the test run: every later step would be meaningless.
template<typename T = QWidget>
T *widgetNamed(const QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget named %s of the expected type", name);
    return widget;
}

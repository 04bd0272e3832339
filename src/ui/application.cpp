#include "application.h"

#include "errorbox.h"

#include "core/error.h"

#include <QWidget>

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error &error) {
        ErrorBox::show(activeWindow(), error.message());
    } catch (const std::exception &error) {
        ErrorBox::show(activeWindow(), QString::fromUtf8(error.what()));
    }
    return false;
}

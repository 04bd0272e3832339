#include "application.h"

#include "ui/mainwindow/errorbox.h"

#include "core/error.h"

#include <QFont>
#include <QWidget>

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The window's and the grid's fonts keep their usual names, which Linux rarely has; naming
    // the installed CJK families as their substitutes saves the font system a fallback search
    // for each of them at start-up.
    const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    for (const QString &family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")})
        QFont::insertSubstitutions(family, cjk);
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

#pragma once

#include <QApplication>

// The application object: the one place where a command's failure is caught. Handlers throw;
// notify() shows the error box and returns to the event loop, so the rest of the failing command
// does not run and the program carries on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// ui: the application object; each window part is a library in a folder of its own below.
#pragma once

#include <QApplication>

// The application object: the program's font substitutions. A command's failure never reaches
// it: each command is started through ErrorBox::run, which shows the error box and returns to
// the event loop.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
};

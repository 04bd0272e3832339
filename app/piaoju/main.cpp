// piaoju: fills in Chinese paper receipts and prints them onto pre-printed receipt paper.

#include "ui/application.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("泓穆短信平台票据打印系统"));
    window.resize(669, 547);
    window.show();
    return app.exec();
}

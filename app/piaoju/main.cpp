// piaoju: fills in Chinese paper receipts and prints them onto pre-printed receipt paper.

#include "core/appdir.h"
#include "ui/application.h"
#include "ui/icons.h"
#include "ui/receiptreport.h"
#include "ui/tform1.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    app.setWindowIcon(Icons::programIcon());
    // Creating the window opens the receipt database; the first show resets the entry.
    TForm1 form1(AppDir());
    ReceiptReport::attach(form1); // frxReport1: the print command shows the preview
    form1.show();
    return app.exec();
}

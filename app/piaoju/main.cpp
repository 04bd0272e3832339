// piaoju: fills in Chinese paper receipts and prints them onto pre-printed receipt paper.

#include "core/datafiles.h"
#include "ui/application.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/mainwindow/icons.h"
#include "ui/mainwindow/qttranslation.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/receiptreport.h"

#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Start-up benchmark hook (bench/bench_startup): with PIAOJU_BENCH_EXIT_AFTER_SHOW set, once the
// window's first paint has been flushed the program prints "shown <monotonic ns> hwm <kB>" and
// quits. Nothing happens without the variable.
class ExitAfterFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The children paint in the same pass; the next turn of the loop comes after it.
            QTimer::singleShot(0, watched, [] {
                std::string line, hwm = "-1";
                std::ifstream status("/proc/self/status");
                while (std::getline(status, line))
                    if (line.rfind("VmHWM:", 0) == 0)
                        hwm = std::to_string(std::stol(line.substr(6)));
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("shown %lld hwm %s\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                            hwm.c_str());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QtTranslation::install(app); // stock dialogs and buttons in the operator's language
    app.setWindowIcon(Icons::programIcon());
    // Creating the window opens the receipt database; the first show resets the entry. The data
    // files live in AppDir, or in the user's data folder when AppDir is not writable.
    MainWindow window(DataFiles::directory());
    MainWindowJournal::attach(window); // every receipt issued is kept
    ReceiptReport::attach(window); // the print command shows the preview
    ExitAfterFirstPaint benchHook;
    if (qEnvironmentVariableIsSet("PIAOJU_BENCH_EXIT_AFTER_SHOW"))
        window.installEventFilter(&benchHook);
    window.show();
    return app.exec();
}

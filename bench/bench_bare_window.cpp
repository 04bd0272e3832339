// The start-up and memory baseline: a bare Qt program that shows an empty window with one table
// view (ten rows, five columns, as the item grid has). With PIAOJU_BENCH_EXIT_AFTER_SHOW set it
// prints "shown <monotonic ns> hwm <kB>" once its first paint is flushed and quits, exactly as
// the piaoju program does, so bench_startup can start both the same way.

#include "benchsupport.h"

#include <QApplication>
#include <QEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class ExitAfterFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, watched, [] {
                const qint64 now = bench::monotonicNs();
                std::printf("shown %lld hwm %ld\n", static_cast<long long>(now),
                            bench::procStatusKb("VmHWM"));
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
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.resize(669, 547); // the main window's design size
    auto *layout = new QVBoxLayout(&window);
    QStandardItemModel model(10, 5);
    auto *table = new QTableView(&window);
    table->setModel(&model);
    layout->addWidget(table);
    ExitAfterFirstPaint hook;
    if (qEnvironmentVariableIsSet("PIAOJU_BENCH_EXIT_AFTER_SHOW"))
        window.installEventFilter(&hook);
    window.show();
    return app.exec();
}

// The main window in process, under the offscreen platform, each figure against a baseline
// measured in the same run:
//
//   bench_ui cursor [moves]   one cursor move in the item grid (real key events to the grid, line
//                             rule, footer, capitals, repaint flushed) against the same moves in a
//                             bare QTableView over a QStandardItemModel of the same size;
//   bench_ui print [rounds]   the print command from the click to the first page painted in the
//                             preview, with its parts, against the same receipt's texts painted
//                             directly onto an image; once with printdb.mdb on the disk (every
//                             commit synced) and once on /dev/shm (the sync costs nothing there);
//   bench_ui memory           peak resident size with the preview open, then the resident size
//                             after 10, 100 and 200 print-and-close cycles (bench_startup runs this
//                             and sets it against the bare program).
//
// PIAOJU_BENCH_QUIET=1 leaves out the baselines (for callgrind runs of the program's side only);
// PIAOJU_BENCH_SLOW=1 lists the cursor moves over 1 ms with their clock time (on a loaded machine
// they come one scheduler tick, about 4 ms, at a time).

#include "benchsupport.h"

#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "store/receiptstore.h"
#include "ui/application.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/preview/pageview.h"
#include "ui/preview/previewwindow.h"
#include "ui/mainwindow/receiptreport.h"
#include "ui/mainwindow/mainwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>

namespace {

bool quiet()
{
    return qEnvironmentVariableIntValue("PIAOJU_BENCH_QUIET") != 0;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_ui: %s\n", what);
    std::exit(1);
}

// An AppDir with the shipped default template, on the disk or in memory.
class BenchAppDir
{
public:
    explicit BenchAppDir(const QString &under = QString())
        : m_dir(under.isEmpty() ? QDir::tempPath() + QStringLiteral("/piaoju-bench-XXXXXX")
                                : under + QStringLiteral("/piaoju-bench-XXXXXX"))
    {
        if (!m_dir.isValid())
            fail("no temporary folder");
        report::Report receipt = report::defaultReceiptTemplate();
        report::saveTemplate(receipt, path() + QStringLiteral("printpf.fr3"));
    }
    QString path() const { return m_dir.path() + u'/'; }

private:
    QTemporaryDir m_dir;
};

// The receipt every run prints: all header fields and eight item lines.
void fillReceipt(MainWindow &form)
{
    ReceiptHeader header = form.header();
    header.invoiceDate = QDate(2024, 1, 5);
    header.category = QStringLiteral("餐饮");
    header.number = QStringLiteral("00012345");
    header.customer = QStringLiteral("北京某某贸易有限公司");
    header.address = QStringLiteral("北京市朝阳区某某路 1 号");
    header.issuer = QStringLiteral("张三");
    header.payee = QStringLiteral("李四");
    header.remark = QStringLiteral("月结");
    form.setHeader(header);
    ItemGrid &grid = form.grid();
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        grid.setCell(ItemGrid::ItemColumn, row, QStringLiteral("办公用品 %1").arg(row));
        grid.setCell(ItemGrid::UnitColumn, row, QStringLiteral("箱"));
        grid.setCell(ItemGrid::QuantityColumn, row, QString::number(row));
        grid.setCell(ItemGrid::PriceColumn, row, QStringLiteral("12.5"));
        grid.applyLineRule(row);
    }
}

void showAndWait(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        fail("window not exposed");
    QCoreApplication::processEvents();
}

// ---- cursor ---------------------------------------------------------------------------------

// The keys of a walk through the item rows: across a row, down, back across, down, ... and up
// again at the last row, so every key moves the cursor.
std::vector<int> walkKeys(int moves, int columns, int rows)
{
    std::vector<int> keys;
    int column = 0, row = 0, rowStep = 1;
    bool right = true;
    while (int(keys.size()) < moves) {
        if ((right && column < columns - 1) || (!right && column > 0)) {
            keys.push_back(right ? Qt::Key_Right : Qt::Key_Left);
            column += right ? 1 : -1;
        } else {
            if (row + rowStep < 0 || row + rowStep >= rows)
                rowStep = -rowStep;
            keys.push_back(rowStep > 0 ? Qt::Key_Down : Qt::Key_Up);
            row += rowStep;
            right = !right;
        }
    }
    return keys;
}

// Counts paint events of the watched widgets (to show that every move did repaint).
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct MoveTimes
{
    std::vector<double> ms;
    std::vector<double> cpuMs; // the thread's CPU time: without the slices other processes took
    int paints = 0;
};

// Walks from the first item cell (restart puts the cursor there); where says where it is.
// Before each move, untimed, edit changes the quantity of the row the cursor is on, as the
// operator would have typed it, so that the move's line rule changes the amount, the footer and
// the capitals, and they repaint.
MoveTimes timeMoves(QWidget &window, QAbstractItemView &view, int moves,
                    const std::function<void()> &restart,
                    const std::function<std::pair<int, int>()> &where,
                    const std::function<void(int)> &edit)
{
    restart();
    view.setFocus();
    QCoreApplication::processEvents();
    PaintCounter counter;
    for (QWidget *child : window.findChildren<QWidget *>())
        child->installEventFilter(&counter);
    const std::vector<int> keys = walkKeys(moves, 5, 8);
    MoveTimes result;
    result.ms.reserve(keys.size());
    int serial = 0;
    for (int key : keys) {
        edit(++serial);
        QCoreApplication::processEvents();
        const auto before = where();
        const qint64 cpuStart = bench::threadCpuNs();
        const qint64 start = bench::monotonicNs();
        QTest::keyClick(&view, Qt::Key(key));
        // The key marks the cells, footer and capitals dirty; the flush paints them.
        QCoreApplication::processEvents();
        result.ms.push_back(bench::msSince(start));
        result.cpuMs.push_back(double(bench::threadCpuNs() - cpuStart) / 1e6);
        if (qEnvironmentVariableIsSet("PIAOJU_BENCH_SLOW") && result.ms.back() > 1.0)
            std::printf("slow move %d at %.1f ms: key %x at (%d, %d), %.2f ms\n", int(result.ms.size()), double(start) / 1e6,
                        key, before.first, before.second, result.ms.back());
        if (where() == before)
            fail("a key did not move the cursor");
    }
    result.paints = counter.paints;
    return result;
}

int runCursor(int moves)
{
    BenchAppDir appDir;
    MainWindow form(appDir.path());
    MainWindowJournal::attach(form);
    showAndWait(form);
    fillReceipt(form);
    ItemGridView &gridView = form.gridView();
    auto *items = form.findChild<QTableView *>(QStringLiteral("itemRows"));
    if (!items)
        fail("no item rows view");
    const auto restartGrid = [&] { gridView.setCurrentCell(0, ItemGrid::FirstItemRow); };
    const auto whereInGrid = [&] {
        return std::pair(gridView.currentColumn(), gridView.currentRow());
    };
    const auto editGrid = [&](int serial) {
        form.grid().setCell(ItemGrid::QuantityColumn, gridView.currentRow(),
                            QString::number(serial % 97 + 1));
    };
    // One unmeasured walk warms the font and glyph caches.
    timeMoves(form, *items, 100, restartGrid, whereInGrid, editGrid);
    const MoveTimes grid = timeMoves(form, *items, moves, restartGrid, whereInGrid, editGrid);
    form.hide();
    std::printf("item grid, %d cursor moves (key event + line rule + footer + capitals + "
                "repaint):\n  median %.3f ms, 99th percentile %.3f ms, worst %.3f ms, %d paint "
                "events\n",
                moves, bench::median(grid.ms), bench::percentile(grid.ms, 0.99),
                bench::worst(grid.ms), grid.paints);
    std::printf("  CPU time of the move: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                bench::median(grid.cpuMs), bench::percentile(grid.cpuMs, 0.99),
                bench::worst(grid.cpuMs));
    if (quiet())
        return 0;

    QWidget window;
    window.resize(form.size());
    auto *layout = new QVBoxLayout(&window);
    QStandardItemModel model(8, 5);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 5; ++column)
            model.setItem(row, column, new QStandardItem(form.grid().cell(column, row + 1)));
    auto *table = new QTableView(&window);
    table->setModel(&model);
    layout->addWidget(table);
    showAndWait(window);
    const auto restart = [&] { table->setCurrentIndex(model.index(0, 0)); };
    const auto where = [&] {
        return std::pair(table->currentIndex().column(), table->currentIndex().row());
    };
    const auto edit = [&](int serial) {
        model.setData(model.index(table->currentIndex().row(), ItemGrid::QuantityColumn),
                      QString::number(serial % 97 + 1));
    };
    timeMoves(window, *table, 100, restart, where, edit);
    const MoveTimes bare = timeMoves(window, *table, moves, restart, where, edit);
    std::printf("bare QTableView, same moves and edits:\n  median %.3f ms, 99th percentile %.3f "
                "ms, worst %.3f ms, %d paint events\n",
                bench::median(bare.ms), bench::percentile(bare.ms, 0.99), bench::worst(bare.ms),
                bare.paints);
    std::printf("  CPU time of the move: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                bench::median(bare.cpuMs), bench::percentile(bare.cpuMs, 0.99),
                bench::worst(bare.cpuMs));
    std::printf("ratio of medians %.2fx, of worst %.2fx; of CPU-time worst %.2fx (aim: each move "
                "under 1 ms)\n",
                bench::median(grid.ms) / bench::median(bare.ms),
                bench::worst(grid.ms) / bench::worst(bare.ms),
                bench::worst(grid.cpuMs) / bench::worst(bare.cpuMs));
    return 0;
}

// ---- print ----------------------------------------------------------------------------------

// Watches the application for the preview: when it shows, when its preparation starts, when the pages are prepared and when the first page has been painted; then it
// closes the preview, so the print command returns.
class PreviewProbe : public QObject
{
public:
    qint64 shown = 0, prepareStart = 0, prepared = 0, painted = 0;
    long hwmKb = -1;
    bool closeWhenPainted = true;

    void reset() { shown = prepareStart = prepared = painted = 0; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<PreviewWindow *>(watched)) {
                if (!shown) {
                    shown = bench::monotonicNs();
                    m_window = window;
                    m_viewport = window->pageView()->viewport();
                    connect(window, &PreviewWindow::preparing, this, [this] {
                        if (!prepareStart)
                            prepareStart = bench::monotonicNs();
                    });
                    connect(window, &PreviewWindow::prepared, this, [this] {
                        if (!prepared)
                            prepared = bench::monotonicNs();
                    });
                }
            }
        } else if (event->type() == QEvent::Paint && watched == m_viewport && prepared
                   && !m_paintSeen) {
            m_paintSeen = true;
            // The paint runs after this filter; the next turn of the loop comes after it.
            QTimer::singleShot(0, this, [this] {
                painted = bench::monotonicNs();
                hwmKb = bench::procStatusKb("VmHWM");
                if (m_window && closeWhenPainted)
                    m_window->reject();
            });
        }
        return false;
    }

    void forget()
    {
        m_window = nullptr;
        m_viewport = nullptr;
        m_paintSeen = false;
    }

private:
    QPointer<PreviewWindow> m_window;
    QPointer<QWidget> m_viewport;
    bool m_paintSeen = false;
};

struct PrintRound
{
    double totalMs, toShownMs, delayMs, prepareMs, paintMs;
    double workMs() const { return totalMs - delayMs; }
};

// A watchdog: an error box or a preview that never paints must not hang the benchmark.
void armWatchdog()
{
    static QTimer *watchdog = nullptr;
    if (!watchdog) {
        watchdog = new QTimer(qApp);
        watchdog->setSingleShot(true);
        QObject::connect(watchdog, &QTimer::timeout, [] { fail("the preview did not paint in 20 s"); });
    }
    watchdog->start(20000);
}

PrintRound printOnce(MainWindow &form, PreviewProbe &probe)
{
    probe.reset();
    probe.forget();
    fillReceipt(form);
    QCoreApplication::processEvents(); // the main window's repaint is not part of the print
    armWatchdog();
    const qint64 click = bench::monotonicNs();
    form.findChild<QToolButton *>(QStringLiteral("printButton"))->click();
    const double total = bench::msSince(click);
    if (!probe.painted || !probe.prepareStart)
        fail("the print command did not paint a page in the preview");
    PrintRound round;
    round.totalMs = double(probe.painted - click) / 1e6;
    round.toShownMs = double(probe.shown - click) / 1e6;
    round.delayMs = double(probe.prepareStart - probe.shown) / 1e6;
    round.prepareMs = double(probe.prepared - probe.prepareStart) / 1e6;
    round.paintMs = double(probe.painted - probe.prepared) / 1e6;
    (void)total;
    return round;
}

struct PrintFigures
{
    double total, toShown, delay, prepare, paint, work, workWorst;
};

PrintFigures printRounds(const QString &under, int rounds, PreviewProbe &probe)
{
    BenchAppDir appDir(under);
    MainWindow form(appDir.path());
    MainWindowJournal::attach(form);
    ReceiptReport::attach(form);
    showAndWait(form);
    printOnce(form, probe); // warms caches, creates the preview's settings file
    std::vector<double> total, toShown, delay, prepare, paint, work;
    for (int i = 0; i < rounds; ++i) {
        const PrintRound r = printOnce(form, probe);
        total.push_back(r.totalMs);
        toShown.push_back(r.toShownMs);
        delay.push_back(r.delayMs);
        prepare.push_back(r.prepareMs);
        paint.push_back(r.paintMs);
        work.push_back(r.workMs());
    }
    return {bench::median(total), bench::median(toShown), bench::median(delay),
            bench::median(prepare), bench::median(paint), bench::median(work), bench::worst(work)};
}

// The print command's steps one by one, without the preview window: store, template load,
// prepare, render of the first page at the preview's 100 % size.
struct Steps
{
    double store, load, prepare, render;
};

Steps printSteps(const QString &under, int rounds)
{
    BenchAppDir appDir(under);
    MainWindow form(appDir.path());
    MainWindowJournal::attach(form);
    fillReceipt(form);
    std::vector<double> store, load, prepare, render;
    report::Report receipt;
    const QImage page(794, 1123, QImage::Format_ARGB32_Premultiplied); // A4 at 96 dpi
    for (int i = 0; i < rounds + 1; ++i) {
        qint64 t = bench::monotonicNs();
        form.store().replaceReceipt(form.header(), form.grid());
        store.push_back(bench::msSince(t));
        t = bench::monotonicNs();
        report::loadTemplate(receipt, appDir.path() + QStringLiteral("printpf.fr3"));
        load.push_back(bench::msSince(t));
        t = bench::monotonicNs();
        const report::PreparedReport prepared =
            report::LayoutEngine::prepare(receipt, &form.store().dataset());
        prepare.push_back(bench::msSince(t));
        if (prepared.pages.isEmpty() || !prepared.errors.isEmpty())
            fail("the default template prepared no page or errors");
        t = bench::monotonicNs();
        QImage image = page;
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        report::PagePainter::paintPage(prepared.pages.first(), painter);
        painter.end();
        render.push_back(bench::msSince(t));
    }
    for (auto *v : {&store, &load, &prepare, &render})
        v->erase(v->begin()); // the first round warms the caches
    return {bench::median(store), bench::median(load), bench::median(prepare),
            bench::median(render)};
}

// The baseline: the same receipt's texts drawn straight onto an A4 image at 96 dpi with one
// QPainter call each, header fields above, one line per item, totals below.
double directPaintMs(MainWindow &form, int rounds)
{
    const ReceiptHeader fields = form.header();
    QStringList header = {fields.invoiceDate.toString(Qt::ISODate),
                          fields.category,
                          fields.number,
                          fields.customer,
                          fields.address,
                          fields.issuer,
                          fields.payee,
                          fields.remark,
                          fields.capitals};
    const ItemGrid &grid = form.grid();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10);
    std::vector<double> times;
    qint64 sink = 0;
    for (int i = 0; i < rounds + 1; ++i) {
        const qint64 t = bench::monotonicNs();
        QImage image(794, 1123, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setFont(font);
        int y = 60;
        for (const QString &text : std::as_const(header)) {
            painter.drawText(QRectF(60, y, 600, 24), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += 26;
        }
        for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::FooterRow; ++row) {
            for (int column = 0; column < ItemGrid::ColumnCount; ++column)
                painter.drawText(QRectF(60 + column * 130, y, 128, 24),
                                 Qt::AlignLeft | Qt::AlignVCenter, grid.cell(column, row));
            painter.drawLine(60, y + 24, 710, y + 24);
            y += 26;
        }
        painter.end();
        sink += image.pixel(100, 100);
        if (i > 0)
            times.push_back(bench::msSince(t));
    }
    return bench::median(times) + double(sink == 42) * 0;
}

int runPrint(int rounds)
{
    PreviewProbe probe;
    qApp->installEventFilter(&probe);
    const PrintFigures disk = printRounds(QString(), rounds, probe);
    const PrintFigures memory = printRounds(QStringLiteral("/dev/shm"), rounds, probe);
    qApp->removeEventFilter(&probe);

    std::printf("print command, click to first page painted in the preview, median of %d:\n",
                rounds);
    const auto show = [](const char *where, const PrintFigures &f) {
        std::printf("  %s: %.1f ms = %.1f to the preview shown (edit commit, store, template "
                    "load, window) + %.1f waiting for the preparation timer + %.1f prepare + "
                    "%.1f first paint\n        without the timer wait: %.1f ms (worst %.1f)\n",
                    where, f.total, f.toShown, f.delay, f.prepare, f.paint, f.work, f.workWorst);
    };
    show("printdb.mdb on disk (synced)  ", disk);
    show("printdb.mdb on /dev/shm       ", memory);

    const Steps onDisk = printSteps(QString(), rounds);
    const Steps inMemory = printSteps(QStringLiteral("/dev/shm"), rounds);
    std::printf("the steps alone, median of %d: store %.2f ms on disk, %.2f ms on /dev/shm (the "
                "commit's sync: %.2f ms); template load %.2f ms; prepare %.2f ms; render of the "
                "first page %.2f ms\n",
                rounds, onDisk.store, inMemory.store, onDisk.store - inMemory.store,
                inMemory.load, inMemory.prepare, inMemory.render);
    if (quiet())
        return 0;

    BenchAppDir appDir;
    MainWindow form(appDir.path());
    MainWindowJournal::attach(form);
    fillReceipt(form);
    const double baseline = directPaintMs(form, std::max(rounds, 50));
    std::printf("baseline, the same receipt's texts painted directly onto an A4 image: %.2f ms\n",
                baseline);
    std::printf("ratio (click to first page, without the timer wait): %.1fx with the synced "
                "store, %.1fx without the sync (aim: at most 3x and under 50 ms)\n",
                disk.work / baseline, memory.work / baseline);
    return 0;
}

// ---- memory ---------------------------------------------------------------------------------

int runMemory(int cycles)
{
    PreviewProbe probe;
    qApp->installEventFilter(&probe);
    BenchAppDir appDir;
    MainWindow form(appDir.path());
    MainWindowJournal::attach(form);
    ReceiptReport::attach(form);
    showAndWait(form);
    printOnce(form, probe);
    std::printf("preview hwm %ld\n", probe.hwmKb);
    for (int cycle = 2; cycle <= cycles; ++cycle) {
        printOnce(form, probe);
        if (cycle == 10 || cycle == 100 || cycle == cycles)
            std::printf("resident size after %3d print-and-close cycles: %ld kB\n", cycle,
                        bench::procStatusKb("VmRSS"));
    }
    qApp->removeEventFilter(&probe);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // The preview keeps its window size and zoom per user: keep the runs' writes out of ~.
    QStandardPaths::setTestModeEnabled(true);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode != u"memory")
        bench::printLoad();
    if (mode == u"cursor")
        return runCursor(count > 0 ? count : 1000);
    if (mode == u"print")
        return runPrint(count > 0 ? count : 30);
    if (mode == u"memory")
        return runMemory(count > 0 ? count : 200);
    if (mode == u"shot" && argc > 2) {
        // A picture of the main window as the benchmarks see it, to check that it looks right.
        BenchAppDir appDir;
        MainWindow form(appDir.path());
        MainWindowJournal::attach(form);
        showAndWait(form);
        fillReceipt(form);
        QCoreApplication::processEvents();
        return form.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_ui cursor [moves] | print [rounds] | memory [cycles] | shot FILE.png\n");
    return 2;
}

#include "clirun.h"
#include "printqueue.h"

#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace report;

// piaoju-cli print, run as a separate process onto the virtual CUPS queue.
class TestPrintCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pageReachesQueueAsDesigned_data();
    void pageReachesQueueAsDesigned();
    void refusesWithoutUsablePrinter();
    void refusedJobReachesNoQueue_data();
    void refusedJobReachesNoQueue();

private:
    QString writeTemplate(const QSizeF &paper, Page::Orientation orientation, QString *marker);

    QTemporaryDir m_dir;
    QString m_db;
};

namespace {

bool lpadmin(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("lpadmin"), arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

} // namespace

void TestPrintCommand::initTestCase()
{
    m_db = m_dir.filePath(u"printdb.mdb"_qs);
    const QByteArray receipt = R"({"顾客名称":"北京泓穆科技有限公司","items":[
        {"项目":"办公用品","单位":"个","数量":"2","单价":"12.5"}]})";
    QCOMPARE(cli({u"store"_qs, m_db}, receipt).exitCode, 0);
}

QString TestPrintCommand::writeTemplate(const QSizeF &paper, Page::Orientation orientation,
                                        QString *marker)
{
    Report report = defaultReceiptTemplate();
    report.page(0).paperSize = paper;
    report.page(0).orientation = orientation;
    // Narrow top and bottom margins: the receipt's title (48 mm) and footer (36 mm) fit between
    // them on the 93 mm form too, as every band must.
    report.page(0).margins = QMarginsF(5, 2, 5, 2);
    // The job's title is the template's name: the test finds its PDF by it.
    *marker = u"piaoju-%1"_qs.arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString path = m_dir.filePath(*marker + u".fr3"_qs);
    saveTemplate(report, path);
    return path;
}

void TestPrintCommand::pageReachesQueueAsDesigned_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSizeF>("printed");
    const int portrait = int(Page::Orientation::Portrait);
    const int landscape = int(Page::Orientation::Landscape);
    QTest::newRow("241x93") << QSizeF(241, 93) << portrait << QSizeF(241, 93);
    QTest::newRow("241x140") << QSizeF(241, 140) << portrait << QSizeF(241, 140);
    QTest::newRow("241x280") << QSizeF(241, 280) << portrait << QSizeF(241, 280);
    QTest::newRow("A5 landscape") << QSizeF(148, 210) << landscape << QSizeF(210, 148);
    QTest::newRow("A4") << QSizeF(210, 297) << portrait << QSizeF(210, 297);
}

void TestPrintCommand::pageReachesQueueAsDesigned()
{
    QFETCH(QSizeF, paper);
    QFETCH(int, orientation);
    QFETCH(QSizeF, printed);
    if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QString marker;
    const QString path = writeTemplate(paper, Page::Orientation(orientation), &marker);
    const Run run = cli({u"print"_qs, u"--db"_qs, m_db, u"--template"_qs, path, u"--printer"_qs,
                         u"PDF"_qs});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString pdf = PrintQueue::waitForPdf(marker);
    QVERIFY2(!pdf.isEmpty(), "the PDF queue wrote no file; see /var/log/cups/error_log");
    const QList<QSizeF> sizes = PrintQueue::pageSizes(pdf);
    QVERIFY(!sizes.isEmpty());
    for (const QSizeF &size : sizes) {
        // The queue's PDF states its media in whole points.
        const QString where = u"%1 x %2 mm"_qs.arg(size.width(), 0, 'f', 2).arg(size.height(), 0, 'f', 2);
        qInfo().noquote() << QTest::currentDataTag() << "printed as" << where;
        QVERIFY2(qAbs(size.width() - printed.width()) <= PrintQueue::PointMm, qPrintable(where));
        QVERIFY2(qAbs(size.height() - printed.height()) <= PrintQueue::PointMm, qPrintable(where));
    }
    QFile::remove(pdf);
}

void TestPrintCommand::refusesWithoutUsablePrinter()
{
    QString marker;
    const QString path = writeTemplate(QSizeF(241, 93), Page::Orientation::Portrait, &marker);
    const Run unknown = cli({u"print"_qs, u"--db"_qs, m_db, u"--template"_qs, path,
                             u"--printer"_qs, u"no-such-printer-here"_qs});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY2(unknown.err.contains(u"no-such-printer-here"_qs), qPrintable(unknown.err));
    const Run noDatabase = cli({u"print"_qs, u"--db"_qs, m_dir.filePath(u"missing.mdb"_qs),
                                u"--template"_qs, path});
    QCOMPARE(noDatabase.exitCode, 1);
    QVERIFY(!QFile::exists(m_dir.filePath(u"missing.mdb"_qs)));
    QCOMPARE(cli({u"print"_qs, u"--db"_qs, m_db, u"--copies"_qs, u"0"_qs}).exitCode, 2);
}

// Nothing is printed where it was not meant to be, and the message says why. Without --printer
// the template's printer is used, else the default one: when that is missing nothing is printed,
// never the first queue in the list instead. A queue that would not print the job now is told
// apart from one that took it: one that rejects jobs, and one that is paused (it would hold the
// job and print it later, unasked).
void TestPrintCommand::refusedJobReachesNoQueue_data()
{
    QTest::addColumn<QString>("templatePrinter"); // the template's printer; empty: as written
    QTest::addColumn<QString>("stopQueue"); // stops a queue of the test's own, named by --printer
    QTest::addColumn<QString>("named"); // the printer the message names; empty: that queue
    QTest::addColumn<QString>("said");
    QTest::newRow("template names a printer not installed")
        << u"柜台打印机-not-here"_qs << QString() << u"柜台打印机-not-here"_qs << u"没有打印"_qs;
    QTest::newRow("no default printer") << u"预设"_qs << QString() << u"默认打印机"_qs << u"没有打印"_qs;
    QTest::newRow("queue rejecting") << QString() << u"cupsreject"_qs << QString() << u"不接受"_qs;
    QTest::newRow("queue paused") << QString() << u"cupsdisable"_qs << QString() << u"暂停"_qs;
}

void TestPrintCommand::refusedJobReachesNoQueue()
{
    QFETCH(QString, templatePrinter);
    QFETCH(QString, stopQueue);
    QFETCH(QString, named);
    QFETCH(QString, said);
    if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (templatePrinter == u"预设"_qs) {
        QProcess lpstat;
        lpstat.start(u"lpstat"_qs, {u"-d"_qs});
        lpstat.waitForFinished(30000);
        if (!lpstat.readAllStandardOutput().contains("no system default"))
            QSKIP("this machine has a default printer");
    }
    QString marker;
    const QString path = writeTemplate(QSizeF(241, 93), Page::Orientation::Portrait, &marker);
    if (!templatePrinter.isEmpty()) {
        Report report;
        loadTemplate(report, path);
        report.setPrintOptions({templatePrinter, 1});
        saveTemplate(report, path);
    }
    QStringList arguments{u"print"_qs, u"--db"_qs, m_db, u"--template"_qs, path};
    // A queue of its own, removed again whatever happens.
    const QString queue = u"piaoju-%1-%2"_qs.arg(stopQueue).arg(QCoreApplication::applicationPid());
    auto removeQueue = qScopeGuard([&] { lpadmin({u"-x"_qs, queue}); });
    if (stopQueue.isEmpty()) {
        removeQueue.dismiss();
    } else {
        if (!lpadmin({u"-p"_qs, queue, u"-v"_qs, u"cups-pdf:/"_qs, u"-E"_qs})) {
            removeQueue.dismiss();
            QSKIP("cannot add a CUPS queue here (not root?)");
        }
        QProcess stop;
        stop.start(stopQueue, {queue});
        QVERIFY(stop.waitForFinished(30000) && stop.exitCode() == 0);
        arguments << u"--printer"_qs << queue;
        named = queue;
    }

    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(named) && run.err.contains(said), qPrintable(run.err));
    QVERIFY(!run.err.contains(u"已发送"_qs));
    if (!stopQueue.isEmpty()) {
        QProcess jobs;
        jobs.start(u"lpstat"_qs, {u"-o"_qs, queue});
        QVERIFY(jobs.waitForFinished(30000));
        QVERIFY2(jobs.readAllStandardOutput().trimmed().isEmpty(), "a job waits in the queue");
    }
    // Nothing reached the queue that would have been taken in its place.
    QTest::qWait(1000);
    QVERIFY(QDir(PdfInk::cupsPdfOutFolder()).entryList({u"*"_qs + marker + u"*"_qs}, QDir::Files).isEmpty());
}

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"

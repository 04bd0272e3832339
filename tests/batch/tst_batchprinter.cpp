#include "escpreader.h"
#include "clirun.h"

#include "report/band.h"
#include "report/report.h"
#include "report/reportobject.h"
#include "report/templatefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// A batch through CUPS's own "Epson 24-Pin Series" sample driver (rastertoepson) into a socket on
// the loopback, read back as ESC/P: what a dot-matrix printer on a tractor would do with it.
class TestBatchPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void batchOntoThirdForms();
    void roundLengthFormIsFlagged();

private:
    // A three-part continuous form (241 × 93.13 mm): a frame in the page header, and in the
    // master band one black bar per item line, so each form shows which receipt it carries.
    QString writeTemplate(double length);

    QTemporaryDir m_dir;
    QTcpServer m_listener;
    QList<QTcpSocket *> m_connections;
    QByteArray m_received;
    QString m_queue;
};

namespace {

constexpr double Margin = 5;                     // mm
constexpr QRectF FrameRect(10, 8, 200, 12);      // mm, in the page header band (page coords below)
constexpr double FramePen = 0.5;                 // mm
constexpr double HeaderHeight = 25;              // mm
constexpr double LineHeight = 6;                 // mm, master band
constexpr QRectF Bar(10, 1.5, 25, 3);            // mm, in the master band
constexpr int Receipts = 20;
constexpr double DotY = 25.4 / 60;               // the driver's default 120 × 60 dpi
constexpr double DotX = 25.4 / 120;

int linesOf(int receipt)
{
    return receipt % 8 + 1; // 1 … 8, 1 … 8, 1 … 4
}

bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

void TestBatchPrinter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (lpadmin.isEmpty())
        QSKIP("CUPS is not installed (no lpadmin)");
    QString status;
    run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status);
    if (!status.contains(QStringLiteral("is running")))
        QSKIP("the CUPS scheduler is not running: run scripts/cups-pdf-printer.sh (as root), which starts it");

    QVERIFY(m_listener.listen(QHostAddress::LocalHost, 0));
    connect(&m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
            m_connections << socket;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_received += socket->readAll(); });
        }
    });
    m_queue = QStringLiteral("piaoju-escp-%1").arg(QCoreApplication::applicationPid());
    QString output;
    const bool added = run(lpadmin, {QStringLiteral("-p"), m_queue, QStringLiteral("-v"),
                                     QStringLiteral("socket://127.0.0.1:%1").arg(m_listener.serverPort()),
                                     QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/epson24.ppd"),
                                     QStringLiteral("-E")},
                           &output);
    if (!added && output.contains(QStringLiteral("not found"), Qt::CaseInsensitive))
        QSKIP("CUPS has no sample driver drv:///sample.drv/epson24.ppd");
    QVERIFY2(added, qPrintable(output));
}

void TestBatchPrinter::cleanupTestCase()
{
    if (!m_queue.isEmpty()) {
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), m_queue});
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue});
    }
}

QString TestBatchPrinter::writeTemplate(double length)
{
    using namespace report;
    Report report;
    report.setMainDatasetName(QStringLiteral("frxDBDataset1"));
    Page page;
    page.name = QStringLiteral("Page1");
    page.paperSize = QSizeF(241, length);
    page.margins = QMarginsF(Margin, Margin, Margin, Margin);

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = HeaderHeight;
    ReportObject frame;
    frame.type = ObjectType::Rectangle;
    frame.geometry = FrameRect.translated(-Margin, -Margin);
    frame.style.frame.sides = Frame::AllSides;
    frame.style.frame.width = FramePen;
    header.objects << frame;

    Band lines;
    lines.type = BandType::MasterData;
    lines.name = QStringLiteral("MasterData1");
    lines.datasetName = QStringLiteral("frxDBDataset1");
    lines.height = LineHeight;
    ReportObject bar;
    bar.type = ObjectType::Rectangle;
    bar.geometry = Bar;
    bar.style.frame.sides = Frame::NoSide;
    bar.style.frame.width = 0;
    bar.style.fill = QColor(Qt::black);
    lines.objects << bar;

    page.bands << header << lines;
    report.addPage(page);
    const QString path = m_dir.filePath(QStringLiteral("form-%1.fr3").arg(length));
    saveTemplate(report, path);
    return path;
}

void TestBatchPrinter::batchOntoThirdForms()
{
    // Twenty receipts; receipt i has i % 8 + 1 lines, so a form's bars tell which one it is.
    QString csv = QStringLiteral("发票号码,顾客名称,项目,数量,单价\n");
    for (int r = 0; r < Receipts; ++r) {
        for (int line = 0; line < linesOf(r); ++line)
            csv += QStringLiteral("%1,顾客%2,项目%3,1,%4\n").arg(7001 + r).arg(r).arg(line).arg(r + 1);
    }
    const QString file = m_dir.filePath(QStringLiteral("third.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(csv.toUtf8());
    out.close();

    const Run printed = cli({QStringLiteral("batch"), file, QStringLiteral("--template"), writeTemplate(93.13),
                             QStringLiteral("--db"), m_dir.filePath(QStringLiteral("third.mdb")),
                             QStringLiteral("--printer"), m_queue});
    QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
    QVERIFY2(!printed.err.contains(QStringLiteral("warning")), qPrintable(printed.err)); // 93.13 is 22 lines

    // The job is one connection; it has arrived when the driver closes it.
    QVERIFY2(QTest::qWaitFor([&] {
                 return !m_connections.isEmpty()
                     && m_connections.last()->state() == QAbstractSocket::UnconnectedState;
             }, 90000),
             "the driver sent nothing to the socket within 90 s");
    QCOMPARE(m_connections.size(), 1);
    m_received += m_connections.last()->readAll();

    const EscP::Stream stream = EscP::read(m_received);
    QVERIFY2(stream.unknown.isEmpty(), qPrintable(stream.unknown.join(u' ')));
    QVERIFY(stream.endsWithFormFeed);
    // No blank form between receipts and none skipped: one form per receipt, in file order.
    QCOMPARE(stream.forms.size(), Receipts);
    double worstTop = 0, worstLeft = 0;
    for (int r = 0; r < Receipts; ++r) {
        const EscP::Form &form = stream.forms[r];
        const QByteArray where = QByteArray("form ") + QByteArray::number(r + 1);
        // The printer's form length is the form's: 22 lines of 1/6 inch = 93.13 mm, so form n
        // starts exactly n lengths after the first; the paper never moves past it within a form.
        QCOMPARE(form.pageLengthLines, 22);
        QVERIFY2(std::abs(form.pageLengthMm - 93.133) < 0.01, where);
        QVERIFY2(form.feedMm <= form.pageLengthMm + 1e-6, where);

        // The frame's top edge where the template puts it, to one dot.
        double frameTop = 1e9, frameLeft = 1e9;
        QList<double> barRows;
        for (const QPointF &dot : form.dots) {
            if (dot.x() > 100 && dot.x() < 120)
                frameTop = std::min(frameTop, dot.y());
            if (dot.y() > 12 && dot.y() < 16)
                frameLeft = std::min(frameLeft, dot.x());
            if (dot.x() > 20 && dot.x() < 30 && dot.y() > HeaderHeight)
                barRows << dot.y();
        }
        const double expectedTop = FrameRect.top() - FramePen / 2;
        QVERIFY2(std::abs(frameTop - expectedTop) <= DotY + 1e-6,
                 where + " frame top at " + QByteArray::number(frameTop) + " mm, template "
                     + QByteArray::number(expectedTop));
        const double expectedLeft = FrameRect.left() - FramePen / 2;
        worstTop = std::max(worstTop, std::abs(frameTop - expectedTop));
        worstLeft = std::max(worstLeft, std::abs(frameLeft - expectedLeft));
        QVERIFY2(std::abs(frameLeft - expectedLeft) <= 2 * DotX + 1e-6,
                 where + " frame left at " + QByteArray::number(frameLeft) + " mm, template "
                     + QByteArray::number(expectedLeft));

        // Its own receipt: as many bars as the receipt has lines (bars 6 mm apart, 3 mm high).
        std::sort(barRows.begin(), barRows.end());
        int bars = barRows.isEmpty() ? 0 : 1;
        for (qsizetype i = 1; i < barRows.size(); ++i) {
            if (barRows[i] - barRows[i - 1] > 1.5)
                ++bars;
        }
        QVERIFY2(bars == linesOf(r), where + " has " + QByteArray::number(bars) + " bars, receipt has "
                                         + QByteArray::number(linesOf(r)));
    }
    qInfo("ESC/P: %d forms, %d resets, page length ESC C %d (%.3f mm) on each; frame ink off the "
          "template by at most %.3f mm down, %.3f mm across",
          int(stream.forms.size()), stream.resets, stream.forms.first().pageLengthLines,
          stream.forms.first().pageLengthMm, worstTop, worstLeft);
}

void TestBatchPrinter::roundLengthFormIsFlagged()
{
    // 241 × 93 mm is 0.13 mm short of 22 line steps: flagged before the batch, with 93.13 offered.
    const QString file = m_dir.filePath(QStringLiteral("one.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("发票号码,项目,金额\n8001,物业费,100\n").toUtf8());
    out.close();
    const Run checked = cli({QStringLiteral("batch"), file, QStringLiteral("--template"), writeTemplate(93),
                             QStringLiteral("--db"), m_dir.filePath(QStringLiteral("round.mdb")),
                             QStringLiteral("--dry-run")});
    QCOMPARE(checked.exitCode, 0);
    QVERIFY2(checked.err.contains(QStringLiteral("93.13 mm")), qPrintable(checked.err));
    QVERIFY2(checked.err.contains(QStringLiteral("一百张差 13 mm")), qPrintable(checked.err));
}

QTEST_GUILESS_MAIN(TestBatchPrinter)
#include "tst_batchprinter.moc"

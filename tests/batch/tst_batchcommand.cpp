/*
 * Runs piaoju-cli batch as a child process in a fresh temporary directory per test and checks what
 * it leaves there: the PDF, the journal as `journal list` prints it, the printdb.mdb database and
 * a journal.db beside it. Each test writes its input with write(), runs it through batch(), which
 * fixes the database and template, and reads the exit code, stdout and stderr from the returned
 * Run. Refusals are checked by the absence of every output file and dry runs by their printed
 * summary. PDFs are checked through the poppler tools pdftotext and pdfinfo.
 */
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

// piaoju-cli batch end to end: one PDF, the journal, printdb.mdb, and nothing touched when a row
// is refused or a number is taken.
class TestBatchCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void batchToPdfIsJournaledAndLeavesTheLast();
    void refusedRowTouchesNothing_data();
    void refusedRowTouchesNothing();
    void dryRunReports();
    void sameFileAgainIsReprints();
    void numberTakenByOtherReceiptStops();
    void blankNumbersFollowTheJournal();
    void jsonLinesAsStoreReadsThem();
    void roundLengthFormIsFlagged();
    void missingPrinterIssuesNothing_data();
    void missingPrinterIssuesNothing();
    void smallFilesNeedLittleMemory_data();
    void smallFilesNeedLittleMemory();

private:
    // Writes the bytes to a file of that name in the test's directory and returns its path. A file
    // that cannot be opened still yields the path, and the command run on it then fails.
    QString write(const QString &name, const QByteArray &bytes);
    // Runs `batch file` with the test's database and the built-in template, followed by any
    // further arguments such as --out or --dry-run.
    Run batch(const QString &file, const QStringList &more = {});
    // `journal list`: its lines and its closing line.
    QStringList journalLines();

    // Recreated by init() before every test function and every data row, so no database, journal
    // or PDF carries over from one to the next.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_db;
};

namespace {

const char *const Sample = "日期,单号,客户名称,品名,规格,数量,单价,金额\n"
                           "2026-12-01,000301,甲公司,打印纸,A4,2,125.00,250.00\n"
                           "2026-12-01,000301,甲公司,碳带,,5,18.5,\n"
                           "2026-12-01,000302,乙,物业费,,1,320,320\n"
                           "2026-12-02,000303,丙,水费,,12.5,3.8,47.50\n";

// Text of one 1-based page, laid out as on paper, read from pdftotext's standard output ("-").
// Empty when the tool is missing or fails.
QString pdfText(const QString &pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page count taken from pdfinfo's "Pages:" line, or -1 when that line is not found.
int pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(30000);
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

void TestBatchCommand::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The refusal and dry-run tests also look for journal.db in this same directory, beside the
    // database.
    m_db = m_dir->filePath(QStringLiteral("printdb.mdb"));
}

QString TestBatchCommand::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

Run TestBatchCommand::batch(const QString &file, const QStringList &more)
{
    return cli(QStringList{QStringLiteral("batch"), file, QStringLiteral("--db"), m_db, QStringLiteral("--template"),
                           QStringLiteral(PIAOJU_TEMPLATE)}
               + more);
}

QStringList TestBatchCommand::journalLines()
{
    const Run list = cli({QStringLiteral("journal"), QStringLiteral("list"), QStringLiteral("--db"), m_db});
    // Empty lines are dropped, so the count is the receipts plus the closing total line.
    return QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts);
}

void TestBatchCommand::batchToPdfIsJournaledAndLeavesTheLast()
{
    // pdfinfo ships with pdftotext in poppler-utils, so this one check covers both tools.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils is not installed");
    const QString pdf = m_dir->filePath(QStringLiteral("batch.pdf"));
    const Run run = batch(write(QStringLiteral("sample.csv"), Sample), {QStringLiteral("--out"), pdf});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("规格")), qPrintable(run.err)); // the unmatched column is named
    // One page per receipt: 000301's two rows make a single page.
    QCOMPARE(pdfPages(pdf), 3);
    QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("甲公司")));
    // The blank 金额 of the 碳带 row shows up as its computed 5 × 18.5.
    QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("92.50")));
    QVERIFY(pdfText(pdf, 3).contains(QStringLiteral("000303")));

    const QStringList journal = journalLines();
    // Three receipts plus the closing line.
    QCOMPARE(journal.size(), 4);
    QVERIFY2(journal.last().contains(QStringLiteral("共 3 张，合计 710.00")), qPrintable(journal.last()));

    // printdb.mdb holds the last receipt, and render prints it as the batch printed it.
    const QString rendered = m_dir->filePath(QStringLiteral("last.pdf"));
    const Run render = cli({QStringLiteral("render"), QStringLiteral("--db"), m_db, QStringLiteral("--template"),
                            QStringLiteral(PIAOJU_TEMPLATE), QStringLiteral("--out"), rendered});
    QVERIFY2(render.exitCode == 0, qPrintable(render.err));
    // The receipt rendered from printdb.mdb must match the batch's last page, 000303, line for
    // line.
    QCOMPARE(pdfText(rendered, 1), pdfText(pdf, 3));
}

void TestBatchCommand::refusedRowTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("amount disagrees, last row")
        << QByteArray(Sample).replace("47.50", "47.60") << QStringLiteral("第 5 行，列“金额”");
    QTest::newRow("no item column")
        << QByteArray("客户,数量,单价\n甲,1,2\n") << QStringLiteral("没有对应“项目”的列");
    QTest::newRow("split receipt")
        << (QByteArray(Sample) + "2026-12-02,000301,甲公司,纸,,1,1,\n") << QStringLiteral("第 6 行，列“单号”");
}

void TestBatchCommand::refusedRowTouchesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const QString pdf = m_dir->filePath(QStringLiteral("refused.pdf"));
    const Run run = batch(write(QStringLiteral("bad.csv"), file), {QStringLiteral("--out"), pdf});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Nothing may be created, even though every row before the refused one is valid.
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!QFile::exists(m_db));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("journal.db"))));
}

void TestBatchCommand::dryRunReports()
{
    const Run run = batch(write(QStringLiteral("sample.csv"), Sample), {QStringLiteral("--dry-run")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString out = QString::fromUtf8(run.out);
    // The counts and the 710.00 total come from Sample; 000301's 342.50 comes from file rows 2–3.
    QVERIFY2(out.contains(QStringLiteral("共 3 张票据（新开 3 张，重印 0 张），合计 710.00 元")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("第一张：000301 甲公司 342.50 元，2 行项目（文件第 2–3 行）")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("最后一张：000303 丙 47.50 元")), qPrintable(out));
    // A dry run creates neither the database nor the journal.
    QVERIFY(!QFile::exists(m_db));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("journal.db"))));
}

void TestBatchCommand::sameFileAgainIsReprints()
{
    const QString file = write(QStringLiteral("sample.csv"), Sample);
    const QString pdf = m_dir->filePath(QStringLiteral("a.pdf"));
    // The first run issues all three receipts. The second run, of the same file, must reprint them
    // rather than issue new ones.
    QCOMPARE(batch(file, {QStringLiteral("--out"), pdf}).exitCode, 0);
    const Run again = batch(file, {QStringLiteral("--out"), m_dir->filePath(QStringLiteral("b.pdf"))});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY2(QString::fromUtf8(again.out).contains(QStringLiteral("新开 0 张，重印 3 张")), qPrintable(QString::fromUtf8(again.out)));
    // Still three receipts issued; each printed twice.
    QVERIFY(journalLines().last().contains(QStringLiteral("共 3 张，合计 710.00")));
}

void TestBatchCommand::numberTakenByOtherReceiptStops()
{
    // Issues 000301 to 000303 first.
    QCOMPARE(batch(write(QStringLiteral("first.csv"), Sample), {QStringLiteral("--out"), m_dir->filePath(QStringLiteral("a.pdf"))}).exitCode, 0);
    const QString pdf = m_dir->filePath(QStringLiteral("b.pdf"));
    // 000399 is new, but 000302 already belongs to 乙's 物业费 receipt. The file gives it at file row
    // 3 with other content, so the whole run stops.
    const Run run = batch(write(QStringLiteral("other.csv"), "单号,客户,品名,金额\n000399,丁,新项目,5\n000302,戊,别的,9\n"),
                          {QStringLiteral("--out"), pdf});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("发票号码“000302”（第 3 行）已开给另一张内容不同的票据")), qPrintable(run.err));
    QVERIFY(!QFile::exists(pdf));
    // The journal still holds only the first run's three receipts, so 000399 was not issued
    // either.
    QVERIFY(journalLines().last().contains(QStringLiteral("共 3 张")));
}

void TestBatchCommand::blankNumbersFollowTheJournal()
{
    QCOMPARE(batch(write(QStringLiteral("first.csv"), Sample), {QStringLiteral("--out"), m_dir->filePath(QStringLiteral("a.pdf"))}).exitCode, 0);
    // 000305 is in the file, so the blank ones take 000304 and 000306, in file order.
    const Run run = batch(write(QStringLiteral("next.csv"), "单号,客户,品名,金额\n,丁,一,1\n000305,戊,二,2\n,己,三,3\n"),
                          {QStringLiteral("--dry-run")});
    // A dry run, so the numbers shown are the ones the program would assign; (程序编号) marks the ones
    // it chose itself.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.contains(QStringLiteral("第一张：000304（程序编号） 丁")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("最后一张：000306（程序编号） 己")), qPrintable(out));
}

void TestBatchCommand::jsonLinesAsStoreReadsThem()
{
    const QByteArray lines = "{\"发票号码\":\"9001\",\"顾客名称\":\"甲\",\"items\":[{\"项目\":\"水费\",\"数量\":\"2\",\"单价\":\"3.5\"}]}\n"
                             "\n"
                             "{\"发票号码\":\"9002\",\"顾客名称\":\"乙\",\"items\":[{\"项目\":\"电费\",\"金额\":\"8\"}],\"颜色\":\"红\"}\n";
    const Run run = batch(write(QStringLiteral("r.jsonl"), lines), {QStringLiteral("--dry-run")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("第 3 行：票据 中有未知的键“颜色”")), qPrintable(run.err));
    // Removing only the 颜色 key makes the same lines acceptable.
    const Run good = batch(write(QStringLiteral("g.jsonl"), QByteArray(lines).replace(",\"颜色\":\"红\"", "")),
                           {QStringLiteral("--dry-run")});
    QVERIFY2(good.exitCode == 0, qPrintable(good.err));
    QVERIFY2(QString::fromUtf8(good.out).contains(QStringLiteral("共 2 张票据（新开 2 张，重印 0 张），合计 15.00 元")),
             qPrintable(QString::fromUtf8(good.out)));
}

void TestBatchCommand::roundLengthFormIsFlagged()
{
    // The default template on a 241 × 93 mm continuous form: flagged before the batch, with the
    // real length offered; on 241 × 93.13 mm nothing is said.
    QFile original(QStringLiteral(PIAOJU_TEMPLATE));
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray text = original.readAll();
    // Guards the replace below. If the template wrote its page size any other way, both forms
    // would keep 210 × 297 and the loop would test nothing.
    QVERIFY(text.contains("width=\"210\" height=\"297\""));
    const QString file = write(QStringLiteral("sample.csv"), Sample);
    // Only the 93 mm form must be flagged; 93.13 must pass without the message.
    for (const QByteArray &length : {QByteArray("93"), QByteArray("93.13")}) {
        const QString form = write(QStringLiteral("form-%1.fr3").arg(QString::fromLatin1(length)),
                                   QByteArray(text).replace("width=\"210\" height=\"297\"",
                                                            "width=\"241\" height=\"" + length + "\""));
        const Run run = cli({QStringLiteral("batch"), file, QStringLiteral("--db"), m_db, QStringLiteral("--template"), form,
                             QStringLiteral("--dry-run")});
        // The warning does not stop a dry run: the exit code is 0 for both lengths.
        QCOMPARE(run.exitCode, 0);
        const bool flagged = run.err.contains(QStringLiteral("请在页面设置中改为 93.13 mm（22 行"));
        QVERIFY2(flagged == (length == "93"), qPrintable(run.err));
    }
}

// A printer that is not there is named, and nothing is issued: never the first queue in its place.
void TestBatchCommand::missingPrinterIssuesNothing_data()
{
    QTest::addColumn<QString>("templatePrinter");
    QTest::addColumn<QStringList>("arguments");
    // The template keeps 预设, so only --printer names the missing queue.
    QTest::newRow("--printer not installed")
        << QStringLiteral("预设") << QStringList{QStringLiteral("--printer"), QStringLiteral("no-such-printer-here")};
    // No --printer is given, so the template's own printer is the missing one.
    QTest::newRow("template's printer not installed") << QStringLiteral("no-such-printer-here") << QStringList();
}

void TestBatchCommand::missingPrinterIssuesNothing()
{
    QFETCH(QString, templatePrinter);
    QFETCH(QStringList, arguments);
    QFile original(QStringLiteral(PIAOJU_TEMPLATE));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Swaps the template's 预设 printer for the row's name.
    const QString form = write(QStringLiteral("printer.fr3"),
                               original.readAll().replace("printer=\"预设\"",
                                                          "printer=\"" + templatePrinter.toUtf8() + "\""));
    const Run run = cli(QStringList{QStringLiteral("batch"), write(QStringLiteral("sample.csv"), Sample),
                                    QStringLiteral("--db"), m_db, QStringLiteral("--template"), form}
                        + arguments);
    // PrinterCatalog::resolve would fall back to the default or first printer for an unknown name.
    // Here the run must fail instead, name the printer, and create no database or journal.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("no-such-printer-here")) && run.err.contains(QStringLiteral("没有")),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(m_db));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("journal.db"))));
}

// A file of a few rows is read in the memory a few rows take, not in that of the largest file
// allowed: on a machine with little memory to spare (here: 400 MB of address space for the whole
// process) a CSV and an XLSX written by another program are read as anywhere else.
void TestBatchCommand::smallFilesNeedLittleMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("xlsx from libxlsxwriter") << QStringLiteral("xlsx");
}

void TestBatchCommand::smallFilesNeedLittleMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves its shadow memory in the address space");
#endif
    QFETCH(QString, kind);
    QString file;
    if (kind == u"csv") {
        file = write(QStringLiteral("sample.csv"), Sample);
    } else {
        file = m_dir->filePath(QStringLiteral("book.xlsx"));
        QProcess writer;
        // The fixture program writes a workbook with libxlsxwriter at the given path.
        writer.start(QStringLiteral(PIAOJU_XLSX_FIXTURE), {file});
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
    }
    QProcess process;
    // Runs in the child after fork and before exec, so the 400 MiB (400 << 20 bytes) address-space
    // limit binds only piaoju-cli and not the test process.
    process.setChildProcessModifier([] {
        const rlimit limit{400ul << 20, 400ul << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    // Started directly rather than through cli(), so that the limit above can be set. No
    // --template is passed.
    process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"),
                  {QStringLiteral("batch"), file, QStringLiteral("--db"), m_db, QStringLiteral("--dry-run")});
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    // A successful dry run prints 试运行 on stdout.
    QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("试运行")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestBatchCommand)
#include "tst_batchcommand.moc"

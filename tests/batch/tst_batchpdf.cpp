/*
 * Tests BatchPdf, which writes a batch of receipts into one PDF, against the LayoutEngine's
 * whole-batch layout of the same template and dataset. initTestCase loads the template from
 * PIAOJU_TEMPLATE and parses the embedded CSV into one ReceiptBatch that every test shares. Each
 * test then builds its own BatchDataset over those receipts. Pages are compared as text extracted
 * by poppler's pdftotext, so the whole case is skipped when that tool is missing. The progress
 * test drives the engine directly and stops it through the handler's return value.
 */
#include "batch/batchdataset.h"
#include "batch/batchpdf.h"
#include "batch/batchtable.h"
#include "batch/columnmatch.h"
#include "batch/csvreader.h"
#include "batch/receiptbatch.h"
#include "core/error.h"
#include "report/layoutengine.h"
#include "report/reportexport.h"
#include "report/templatefile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A batch written as one PDF a receipt at a time: the same pages as laid out whole, nothing
// written when issuing fails, and a layout of many small receipts that shows its progress.
class TestBatchPdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void streamedAsLaidOutWhole();
    void nothingWrittenWhenIssuingFails();
    void progressOverAllReceipts();

private:
    QString pdfText(const QString &pdf, int page) const;

    report::Report m_template;
    ReceiptBatch m_batch;
};

namespace {

// Seven receipts of one to four lines, 13 lines in all.
const char *const Receipts = "单号,客户,品名,数量,单价\n"
                             "A1,甲,物业费,1,320\n"
                             "A2,乙,水费,12.5,3.8\nA2,乙,电费,100,0.56\n"
                             "A3,丙,停车费,1,150\nA3,丙,物业费,1,280.5\nA3,丙,垃圾费,1,10\n"
                             "A4,丁某某商贸有限责任公司第二分公司,复印纸,3,24.5\n"
                             "A5,戊,订书钉,2,6\nA5,戊,碳带,5,18.5\nA5,戊,打印纸,2,125\nA5,戊,墨盒,1,99\n"
                             "A6,己,物业费,1,320\n"
                             "A7,庚,水费,3,3.8\n";

} // namespace

void TestBatchPdf::initTestCase()
{
    // The check comes before any loading because QSKIP in initTestCase skips every test, and
    // pdfText cannot work without the tool.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("poppler-utils is not installed");
    report::loadTemplate(m_template, QStringLiteral(PIAOJU_TEMPLATE));
    const BatchTable table = CsvReader::read(Receipts);
    m_batch = ReceiptBatch::fromTable(table, ColumnMatch(table.columns));
    QVERIFY(m_batch.isPrintable());
    // Receipts are grouped by the 单号 column, and A1 to A7 each open a new receipt, which gives
    // seven.
    QCOMPARE(m_batch.receipts.size(), 7);
}

QString TestBatchPdf::pdfText(const QString &pdf, int page) const
{
    QProcess process;
    // -f and -l name the same page, so only that page is extracted; -layout keeps the column
    // placement so that spacing differences show up; "-" sends the text to stdout.
    process.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-layout"_s, pdf, u"-"_s});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestBatchPdf::streamedAsLaidOutWhole()
{
    QTemporaryDir dir;
    BatchDataset dataset(m_batch.receipts);
    report::LayoutEngine engine(m_template);
    engine.addDataset(&dataset);
    // prepareEach calls the lambda before each receipt is laid out, so select puts that receipt's
    // rows in the dataset; this layout is the reference the streamed pages are compared with.
    const report::PreparedReport whole =
        engine.prepareEach(dataset.receiptCount(), [&](int receipt) { dataset.select(receipt); });
    QVERIFY(whole.errors.isEmpty());
    const QString wholePdf = dir.filePath(u"whole.pdf"_s);
    report::ReportExport::toPdf(whole, wholePdf);

    // BatchPdf gets the same template and dataset, so any difference in output can only come from
    // writing receipt by receipt.
    BatchPdf streamed(m_template, dataset);
    const BatchPdf::Checked checked = streamed.check();
    // check() gives the page count before anything is written; the loop below indexes receipts by
    // page - 1, which relies on one page per receipt.
    QCOMPARE(checked.pages, int(whole.pages.size()));
    const QString streamedPdf = dir.filePath(u"streamed.pdf"_s);
    bool issued = false;
    // The second argument lists the batch's inputs, which must not be the output; the callback
    // runs when the batch is issued, and the flag shows that write reached it.
    streamed.write(streamedPdf, {}, [&] { issued = true; });
    QVERIFY(issued);
    for (int page = 1; page <= checked.pages; ++page) {
        const QString text = pdfText(streamedPdf, page);
        // Text is compared page by page, so a receipt on the wrong sheet fails even when the file
        // as a whole reads the same.
        QCOMPARE(text, pdfText(wholePdf, page));
        // Each sheet carries its own receipt, in file order.
        const BatchReceipt &receipt = m_batch.receipts[page - 1];
        QVERIFY2(text.contains(receipt.header.number), qPrintable(text));
    }
}

void TestBatchPdf::nothingWrittenWhenIssuingFails()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"batch.pdf"_s);
    {
        // Known content sits at the target path so the test can tell whether write replaced the
        // file.
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier batch");
    }
    BatchDataset dataset(m_batch.receipts);
    BatchPdf out(m_template, dataset);
    // The issuing callback throws, and write must pass that Error on; the earlier content
    // surviving shows that a failed issue leaves the target untouched.
    QVERIFY_THROWS_EXCEPTION(Error, out.write(pdf, {}, [] { throw Error(u"票据记录失败"_s); }));
    QFile kept(pdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), "an earlier batch"_ba);
    // An input of the batch is never the output.
    QVERIFY_THROWS_EXCEPTION(Error, out.write(pdf, {pdf}));
}

void TestBatchPdf::progressOverAllReceipts()
{
    // Every call counts the rows of all receipts (13 lines); a stop after the first call ends
    // the run early, with fewer sheets than receipts.
    BatchDataset dataset(m_batch.receipts);
    report::LayoutEngine engine(m_template);
    engine.addDataset(&dataset);
    QList<std::pair<int, int>> calls;
    // The handler gets rows done and total rows, and its third argument is unused here; returning
    // false stops the layout, so the first call returns true and the second returns false.
    engine.setProgressHandler([&](int rowsDone, int rowCount, int) {
        calls.append({rowsDone, rowCount});
        return calls.size() < 2;
    }, 3);
    const report::PreparedReport prepared =
        engine.prepareEach(dataset.receiptCount(), [&](int receipt) { dataset.select(receipt); });
    QVERIFY(prepared.cancelled);
    QCOMPARE(calls.size(), 2);
    // With calls every third row: A1 has 1 line and A2 has 2, so 3 rows; A3 adds 3 more, so 6
    // rows.
    QCOMPARE(calls[0], std::pair(3, 13));
    QCOMPARE(calls[1], std::pair(6, 13));
    // Layout stops after 6 of 13 rows, so fewer pages exist than the seven receipts.
    QVERIFY(prepared.pages.size() < m_batch.receipts.size());
}

QTEST_MAIN(TestBatchPdf)
#include "tst_batchpdf.moc"

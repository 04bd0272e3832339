/*
 * Drives a PreviewWindow over a shared FakeDataset to check what leaves the preview when printing.
 * It covers which pages a printer's range selects, where each template text lands in a directly
 * printed PDF, that the issue handler runs before any file appears, and that a job through a CUPS
 * queue named PDF puts its ink where the direct PDF does. The tests that print start from
 * preparedWindow, which shows a window and waits for its single preparation. The CUPS test
 * measures rendered ink against the direct PDF, because the queue's output carries no usable text.
 */
#include "ui/preview/previewwindow.h"

#include "pdfink.h"
#include "pdfwords.h"
#include "previewtesthelpers.h"

#include "core/error.h"
#include "print/reportprinting.h"
#include "report/defaulttemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <climits>

using namespace PreviewTest;

namespace {

// Returns bare file names, not paths, of the regular files ending in .pdf directly inside folder;
// a missing folder gives an empty list.
QStringList pdfFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

} // namespace

// Printing from the preview: what reaches the paper sits where the template puts it.
class TestPreviewPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void selectedPages_data();
    void selectedPages();
    void printedPdfMatchesTemplate();
    void printsThroughCupsPdfQueue();
    void issueComesBeforeTheJobOrFile();

private:
    void checkPositions(const QString &pdf);
    std::unique_ptr<PreviewWindow> preparedWindow();

    // Filled once in initTestCase and shared by every test here; each window keeps its address, so
    // it must outlive them.
    FakeDataset m_dataset;
};

void TestPreviewPrint::initTestCase()
{
    // Stored settings under these names are wiped so that values left by earlier runs don't change
    // what these tests see.
    QSettings(QStringLiteral("piaoju"), QStringLiteral("piaoju")).clear();
    m_dataset.setReceipt(QStringLiteral("北京泓穆科技"),
                         {QStringLiteral("打印纸"), QStringLiteral("墨盒"), QStringLiteral("订书机")});
}

void TestPreviewPrint::selectedPages_data()
{
    // range is a QPrinter::PrintRange held as int, ranges the 1-based text parsed by QPageRanges,
    // and pages the expected 0-based indices.
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("all") << int(QPrinter::AllPages) << QString() << QList<int>{0, 1, 2, 3};
    QTest::newRow("2-3") << int(QPrinter::PageRange) << QStringLiteral("2-3") << QList<int>{1, 2};
    QTest::newRow("1,4") << int(QPrinter::PageRange) << QStringLiteral("1,4") << QList<int>{0, 3};
    // A range running past the end keeps only pages that exist: 4-9 over 4 pages gives index 3
    // alone.
    QTest::newRow("beyond the end") << int(QPrinter::PageRange) << QStringLiteral("4-9")
                                    << QList<int>{3};
    QTest::newRow("current page") << int(QPrinter::CurrentPage) << QString() << QList<int>{2};
}

void TestPreviewPrint::selectedPages()
{
    QFETCH(int, range);
    QFETCH(QString, ranges);
    QFETCH(QList<int>, pages);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPrintRange(QPrinter::PrintRange(range));
    if (!ranges.isEmpty())
        printer.setPageRanges(QPageRanges::fromString(ranges));
    // 4 is the page count and 2 the 0-based current page, which is what the CurrentPage row
    // expects; results are 0-based, so 2-3 becomes {1, 2}.
    QCOMPARE(ReportPrinting::selectedPages(printer, 4, 2), pages);
}

std::unique_ptr<PreviewWindow> TestPreviewPrint::preparedWindow()
{
    auto window = std::make_unique<PreviewWindow>(report::defaultReceiptTemplate(), &m_dataset);
    window->show();
    // qWaitFor polls with its default timeout. An empty pointer means preparation never finished,
    // and every caller turns that into a failure through QVERIFY.
    if (!QTest::qWaitFor([&window] { return window->preparedCount() == 1; }))
        return {};
    return window;
}

void TestPreviewPrint::checkPositions(const QString &pdf)
{
    const QList<PdfWords::Page> pages = PdfWords::read(pdf);
    QCOMPARE(pages.size(), 1);
    // The paper is the prepared A4 sheet, not shrunk into printer margins.
    QVERIFY(qAbs(pages[0].size.width() - 210) < 0.5);
    QVERIFY(qAbs(pages[0].size.height() - 297) < 0.5);

    // Texts of the template at their place on the sheet: the 10 mm margin, the band's top and
    // the object's own position (title band at 10 mm, master rows from 58 mm, 8 mm apart).
    const struct { const char *text; double left; double top; } expected[] = {
        {"顾客名称：", 10 + 8, 10 + 14},
        {"北京泓穆科技", 10 + 27, 10 + 15},
        {"地址：", 10 + 8, 10 + 23},
        {"单位", 10 + 37, 10 + 40},
        {"数量", 10 + 59, 10 + 39.7},
        {"金额", 10 + 116, 10 + 40.3},
        {"打印纸", 10 + 8.2, 58 + 1.8},
        {"墨盒", 10 + 8.2, 58 + 8 + 1.8},
        {"订书机", 10 + 8.2, 58 + 16 + 1.8},
        {"12.00", 10 + 89.2, 58 + 16 + 1.8},
    };
    const QList<PdfWords::Word> &words = pages[0].words;
    // For each expected text, the word with that text whose top-left lies nearest the expected
    // point is used. That way a text appearing more than once is judged by its closest occurrence,
    // with distance measured as QLineF length.
    for (const auto &e : expected) {
        const QString text = QString::fromUtf8(e.text);
        const PdfWords::Word *best = nullptr;
        for (const PdfWords::Word &word : words) {
            if (word.text == text
                && (!best || QLineF(word.rect.topLeft(), QPointF(e.left, e.top)).length()
                                 < QLineF(best->rect.topLeft(), QPointF(e.left, e.top)).length()))
                best = &word;
        }
        QVERIFY2(best, qPrintable(text + QStringLiteral(" is not in the PDF")));
        const QString where = QStringLiteral("%1 at (%2, %3) mm, expected (%4, %5)")
                                  .arg(text).arg(best->rect.left(), 0, 'f', 2)
                                  .arg(best->rect.top(), 0, 'f', 2).arg(e.left).arg(e.top);
        qInfo().noquote() << where;
        // Both coordinates must lie within 0.5 mm. For example, 打印纸 is expected at (18.2, 59.8):
        // 10 mm margin plus 8.2, and the first master row at 58 plus 1.8.
        QVERIFY2(qAbs(best->rect.left() - e.left) <= 0.5, qPrintable(where));
        QVERIFY2(qAbs(best->rect.top() - e.top) <= 0.5, qPrintable(where));
    }
}

void TestPreviewPrint::printedPdfMatchesTemplate()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const auto window = preparedWindow();
    QVERIFY(window);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    window->printTo(printer);
    checkPositions(printer.outputFileName());
    // A failing QVERIFY inside checkPositions returns only from that helper, so control still
    // reaches this check. On failure the temporary folder is kept so the printed PDF can be
    // inspected.
    if (QTest::currentTestFailed())
        dir.setAutoRemove(false);
}

// The issue handler (the print command's journal entry) runs before anything leaves: a handler that
// fails leaves no file; one that succeeds sees no file yet. The job is named, the status says where
// it went and how many pages.
void TestPreviewPrint::issueComesBeforeTheJobOrFile()
{
    const auto window = preparedWindow();
    QVERIFY(window);
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
    // Each call appends the names present in the folder at that moment, recording what existed
    // when the handler ran.
    QStringList seenFiles;
    // While true every handler call throws, and both printTo and exportPdf must let that Error out
    // without writing their file.
    bool refuse = true;
    window->setIssueHandler([&] {
        seenFiles << QDir(dir.path()).entryList(QDir::Files);
        if (refuse)
            throw Error(QStringLiteral("票据记录写不进去"));
    });
    window->setJobName(QStringLiteral("票据 000125 王五"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    QVERIFY_THROWS_EXCEPTION(Error, window->printTo(printer));
    QVERIFY_THROWS_EXCEPTION(Error, window->exportPdf(exported));
    QVERIFY(!QFile::exists(printed));
    QVERIFY(!QFile::exists(exported));

    refuse = false;
    seenFiles.clear();
    window->printTo(printer);
    QCOMPARE(printer.docName(), QStringLiteral("票据 000125 王五"));
    QVERIFY(seenFiles.isEmpty()); // the handler ran before the file was there
    QVERIFY(QFile::exists(printed));
    auto *status = window->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QVERIFY2(status->text().contains(QStringLiteral("1 页")), qPrintable(status->text()));
    window->exportPdf(exported);
    // The export's handler sees only printed.pdf, so exported.pdf did not yet exist when it ran.
    // The earlier print call appended nothing because the folder was then empty.
    QCOMPARE(seenFiles, QStringList{QStringLiteral("printed.pdf")});
    QVERIFY(QFile::exists(exported));
}

void TestPreviewPrint::printsThroughCupsPdfQueue()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    if (!QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF")))
        QSKIP("no CUPS queue \"PDF\": run scripts/cups-pdf-printer.sh (as root) to add the "
              "virtual PDF printer");
    const QString out = PdfInk::cupsPdfOutFolder();
    if (out.isEmpty() || !QFileInfo(out).isDir())
        QSKIP("the cups-pdf output folder (Out in /etc/cups/cups-pdf.conf) is not a fixed folder");

    const auto window = preparedWindow();
    QVERIFY(window);
    const QStringList before = pdfFiles(out);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("PDF"));
    // Naming a printer leaves the format native, so the job goes through the queue instead of Qt
    // writing a PDF itself.
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setDocName(QStringLiteral("piaoju-print-test"));
    window->printTo(printer);

    // The queue converts in the background; wait for its file to be complete.
    QString pdf;
    // A new file whose name holds the document name counts as complete once its last 32 bytes, or
    // all of it if shorter, contain %%EOF. A partly written file is polled again, for up to 60000
    // ms.
    const bool arrived = QTest::qWaitFor([&] {
        for (const QString &file : pdfFiles(out)) {
            if (!before.contains(file) && file.contains(QStringLiteral("piaoju-print-test"))) {
                const QString path = QDir(out).filePath(file);
                QFile f(path);
                if (f.open(QIODevice::ReadOnly) && f.size() > 0) {
                    f.seek(f.size() - qMin<qint64>(f.size(), 32));
                    if (f.readAll().contains("%%EOF")) {
                        pdf = path;
                        return true;
                    }
                }
            }
        }
        return false;
    }, 60000);
    QVERIFY2(arrived, "the PDF queue wrote no file; see /var/log/cups/error_log");
    // The queue's PDF is written again by ghostscript, whose fonts lose the text's Unicode
    // mapping: compare where the ink of each text lies with the file printed directly (whose
    // words sit on the template's positions, checked above).
    QTemporaryDir dir;
    QPrinter direct(QPrinter::HighResolution);
    direct.setOutputFormat(QPrinter::PdfFormat);
    direct.setOutputFileName(dir.filePath(QStringLiteral("direct.pdf")));
    window->printTo(direct);
    // At 300 dpi, 1 mm is about 11.8 pixels, so the 0.5 mm tolerance below is about 6 pixels.
    constexpr int Dpi = 300;
    const QImage queued = PdfInk::render(pdf, Dpi);
    const QImage reference = PdfInk::render(direct.outputFileName(), Dpi);
    QVERIFY2(!queued.isNull() && !reference.isNull(), "pdftoppm could not render the PDFs");
    QCOMPARE(queued.size(), reference.size()); // same paper
    int compared = 0;
    for (const report::PreparedItem &item : window->preparedReport().pages.first().items) {
        if (item.kind != report::PreparedItem::Kind::Text || item.text.trimmed().isEmpty())
            continue;
        // Each text's rectangle grows by 1 mm on every side so ink touching its edge still counts;
        // a 40 × 5 mm text searches 42 × 7 mm.
        const QRectF area = item.rect.adjusted(-1, -1, 1, 1);
        const QRectF expected = PdfInk::inkBox(reference, area, Dpi);
        const QRectF actual = PdfInk::inkBox(queued, area, Dpi);
        QVERIFY2(expected.isValid() && actual.isValid(), qPrintable(item.text));
        const QString where = QStringLiteral("%1: ink at (%2, %3) mm, directly (%4, %5) mm")
                                  .arg(item.text).arg(actual.left(), 0, 'f', 2)
                                  .arg(actual.top(), 0, 'f', 2).arg(expected.left(), 0, 'f', 2)
                                  .arg(expected.top(), 0, 'f', 2);
        QVERIFY2(qAbs(actual.left() - expected.left()) <= 0.5, qPrintable(where));
        QVERIFY2(qAbs(actual.top() - expected.top()) <= 0.5, qPrintable(where));
        QVERIFY2(qAbs(actual.right() - expected.right()) <= 0.5, qPrintable(where));
        ++compared;
    }
    // More than 20 texts must have been compared, so a page that lost most of its texts can't pass
    // on a handful.
    QVERIFY(compared > 20);
    // Reached only when every check passed, since a failing QVERIFY returns earlier; after a
    // failure the queued file stays in the output folder.
    QFile::remove(pdf);
}

QTEST_MAIN(TestPreviewPrint)
#include "tst_previewprint.moc"

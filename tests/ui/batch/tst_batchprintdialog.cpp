/*
 * Drives BatchPrintDialog through a batch as the operator would: a CSV or JSON-lines file is
 * opened, its columns are mapped, the check's refusals are listed by row, the preview is printed,
 * and the journal is read back afterwards. init gives each test a fresh temporary folder holding a
 * copy of the template, a database path and a Journal kept beside that database; cleanup drops the
 * journal before the folder. dialog() builds and shows each dialog on that journal, database and
 * template. journaled() reads back what was issued, sorted by number. Printing uses the cups-pdf
 * queue named PDF when PrintQueue reports no problem, and a PDF file otherwise.
 */
#include "printqueue.h"

#include "batch/batchissue.h"
#include "batch/batchtable.h"
#include "batch/receiptbatch.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "journal/journal.h"
#include "journal/journalfilter.h"
#include "ui/batch/batchprintdialog.h"
#include "ui/batch/columnmappingview.h"
#include "ui/journal/journallistmodel.h"
#include "ui/journal/journalwindow.h"
#include "ui/preview/previewwindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

// 批量打印 as the operator walks it: a file saved by a Chinese spreadsheet, its columns mapped
// (and remembered), the refusals shown by row, the preview of all receipts, the print, and the
// journal afterwards.
class TestBatchPrintDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void spreadsheetMappedPreviewedPrintedJournaled();
    void refusalsNamedByRow_data();
    void refusalsNamedByRow();
    void mappingRememberedForTheSameColumns();
    void numberIssuedForAnotherReceiptStops();
    void jsonLinesNeedNoMapping();
    void journalSelectionPrintsAgainAsOneBatch();

private:
    // Returns the path, or an empty string when the file cannot be written in full; openFile then
    // receives that empty path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QString copyFees(const QString &name) const;
    std::unique_ptr<BatchPrintDialog> dialog();
    // Chooses 金额 for 应收金额, the column no name or synonym gives a field.
    void mapFees(BatchPrintDialog &dialog);
    QList<JournalRecord> journaled();
    // With PIAOJU_SCREENSHOT_DIR set (run under Xvfb at 1366 x 768), the window as it shows.
    void screenshot(QWidget *window, const QString &name) const;

    // Recreated for every test in init, so no file or journal entry survives from one test to the
    // next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Journal> m_journal;
    QString m_db;
};

void TestBatchPrintDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(u"piaoju"_s);
    QCoreApplication::setApplicationName(u"piaoju"_s);
}

void TestBatchPrintDialog::init()
{
    // Each test starts from empty settings under the names set in initTestCase.
    QSettings().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = m_dir->filePath(u"printdb.mdb"_s);
    // The dialog is given this copy of the template, which lives in the test's own folder.
    QVERIFY(QFile::copy(QStringLiteral(PIAOJU_TEMPLATE), m_dir->filePath(u"printpf.fr3"_s)));
    // The database file itself is not created here; refusalsNamedByRow relies on it still being
    // absent after a refused batch.
    m_journal = std::make_unique<Journal>(JournalLocation::besideDatabase(m_db), m_db);
}

void TestBatchPrintDialog::cleanup()
{
    // The journal goes first because its files lie in the temporary folder that the next reset
    // removes.
    m_journal.reset();
    m_dir.reset();
}

QString TestBatchPrintDialog::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QString TestBatchPrintDialog::copyFees(const QString &name) const
{
    // Saved as "CSV" by a Chinese spreadsheet: GB18030, CRLF, quoted names.
    const QString path = m_dir->filePath(name);
    // QFile::copy does not overwrite an existing file, so each test copies under a name of its
    // own. A failed copy yields an empty path.
    return QFile::copy(QStringLiteral(PIAOJU_TEST_DATA "/batch/fees-gb18030.csv"), path) ? path : QString();
}

std::unique_ptr<BatchPrintDialog> TestBatchPrintDialog::dialog()
{
    // The dialog is shown so that the isVisible checks on its buttons and tables mean something.
    auto made = std::make_unique<BatchPrintDialog>(*m_journal, m_db, m_dir->filePath(u"printpf.fr3"_s));
    made->show();
    return made;
}

void TestBatchPrintDialog::mapFees(BatchPrintDialog &dialog)
{
    // Column 4 is the fifth column of the fees file, the one no name or synonym maps.
    dialog.mappingView()->setField(4, u"金额"_s);
}

QList<JournalRecord> TestBatchPrintDialog::journaled()
{
    // Uses the default filter with at most 100 records. The sort makes index-based comparisons
    // independent of search order.
    QList<JournalRecord> records = m_journal->database().search(JournalFilter(), 100);
    std::sort(records.begin(), records.end(), [](const JournalRecord &a, const JournalRecord &b) {
        return a.header.number < b.header.number;
    });
    return records;
}

void TestBatchPrintDialog::screenshot(QWidget *window, const QString &name) const
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Without this wait, the grab could catch the window before its last paint.
    QTest::qWait(200); // the last paint settled
    QVERIFY(window->grab().save(QDir(dir).filePath(name + u".png"_s)));
}

void TestBatchPrintDialog::spreadsheetMappedPreviewedPrintedJournaled()
{
    // The job's name carries the file's name: this run's marker finds its PDF in the queue's folder.
    const QString marker = u"B%1"_s.arg(QRandomGenerator::global()->bounded(10000, 99999));
    const QString path = copyFees(u"fees-%1.csv"_s.arg(marker));
    QVERIFY(!path.isEmpty());
    // An empty string means the cups-pdf queue can be used.
    const QString queueProblem = PrintQueue::unavailable();

    const auto batch = dialog();
    screenshot(batch.get(), u"batch-1-file"_s);
    batch->openFile(path);
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Mapping);
    // 单号, 客户 and 品名 are known by their synonyms; 收费月份 and 应收金额 are not.
    const QStringList proposed = {u"发票号码"_s, u"顾客名称"_s, u"项目"_s, QString(), QString()};
    for (int column = 0; column < proposed.size(); ++column)
        QCOMPARE(batch->mappingView()->field(column), proposed[column]);
    // The values column shows the first values of column 1, joined with the Chinese enumeration
    // comma.
    QVERIFY(batch->mappingView()->item(1, ColumnMappingView::ValuesColumn)->text().startsWith(u"张三、李四、王五（商铺）"_s));
    const QString note = batch->findChild<QLabel *>(u"mappingNote"_s)->text();
    QVERIFY2(note.contains(u"“金额”"_s) && note.contains(u"收费月份"_s), qPrintable(note));
    screenshot(batch.get(), u"batch-2-mapping"_s);

    // Unmapped, nothing gives the amounts: the check says so and stays on the mapping.
    batch->check();
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Mapping);
    QVERIFY2(batch->statusText().contains(u"金额"_s), qPrintable(batch->statusText()));

    mapFees(*batch);
    batch->check();
    // With amounts mapped, the check moves on to the result step.
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Result);
    QVERIFY(batch->isPrintable());
    QCOMPARE(batch->batch().receipts.size(), 3);
    // Sums every item line: 320 + 150 + 280.5 + 1200 + 86.4 = 2036.9. QCOMPARE on doubles compares
    // fuzzily.
    QCOMPARE(batch->batch().sum(), 2036.9); // 320 + 150, 280.5, 1200 + 86.4
    QVERIFY2(batch->summaryText().contains(u"共 3 张票据（新开 3 张，重印 0 张），合计 2036.90 元"_s),
             qPrintable(batch->summaryText()));
    QVERIFY(batch->findChild<QPushButton *>(u"previewButton"_s)->isEnabled());
    QVERIFY(journaled().isEmpty()); // checked, not yet issued
    screenshot(batch.get(), u"batch-3-result"_s);

    // The preview shows every receipt on sheets of its own; printing it issues them.
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_dir->filePath(u"batch.pdf"_s);
    if (queueProblem.isEmpty()) {
        // Routes the job through the real queue, which writes its own PDF named after the job.
        printer.setPrinterName(u"PDF"_s);
    } else {
        qWarning("printing to a PDF file instead of the cups-pdf queue: %s", qPrintable(queueProblem));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    int previewPages = 0;
    int journaledBeforePrint = -1;
    batch->setPreviewSetUp([&](PreviewWindow &preview) {
        // The zero timer defers the work until the event loop runs with the preview in place.
        // QTRY_VERIFY then waits until the report has been prepared.
        QTimer::singleShot(0, &preview, [&] {
            QTRY_VERIFY(preview.preparedCount() > 0);
            previewPages = int(preview.preparedReport().pages.size());
            // Read before printTo, so a 0 here proves that preview alone issues nothing.
            journaledBeforePrint = int(journaled().size());
            screenshot(&preview, u"batch-4-preview"_s);
            preview.printTo(printer);
            preview.close();
        });
    });
    // Returns after the preview window has closed, so the counters set in the callback are read
    // afterwards.
    batch->preview();
    QVERIFY2(batch->statusText().contains(u"已记入票据记录"_s), qPrintable(batch->statusText()));
    // Three pages means one sheet per receipt.
    QCOMPARE(previewPages, 3);
    QCOMPARE(journaledBeforePrint, 0);

    const QList<JournalRecord> records = journaled();
    QCOMPARE(records.size(), 3);
    const QStringList numbers = {u"2026120001"_s, u"2026120002"_s, u"2026120003"_s};
    const QStringList customers = {u"张三"_s, u"李四"_s, u"王五（商铺）"_s};
    // Per-receipt totals: 320 + 150 = 470, then 280.5, then 1200 + 86.4 = 1286.4.
    const QStringList totals = {u"470"_s, u"280.5"_s, u"1286.4"_s};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(records[i].header.number, numbers[i]);
        QCOMPARE(records[i].header.customer, customers[i]);
        QCOMPARE(records[i].total, totals[i]);
        QCOMPARE(records[i].reprintCount, 0);
    }
    QCOMPARE(records[2].lines.size(), 2);

    // With the queue, waits for the PDF whose name carries the marker; otherwise uses the file the
    // printer wrote.
    const QString printed = queueProblem.isEmpty() ? PrintQueue::waitForPdf(marker) : pdf;
    QVERIFY2(!printed.isEmpty(), "the job's PDF did not appear");
    QCOMPARE(PrintQueue::pageSizes(printed).size(), 3);
}

void TestBatchPrintDialog::refusalsNamedByRow_data()
{
    // Each row feeds a CSV that must be refused, along with the row, column and words the first
    // refusal should show.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("says");

    // Row numbers count the header as row 1, so the second data line is 第 3 行.
    QTest::newRow("amount no number") << "单号,客户,品名,金额\n1,甲,物业费,10\n1,甲,水费,十元\n"_ba
                                      << u"第 3 行"_s << u"金额"_s << u"不是数字"_s;
    QTest::newRow("customer differs within a receipt") << "单号,客户,品名,金额\n1,甲,物业费,10\n1,乙,水费,5\n"_ba
                                                       << u"第 3 行"_s << u"客户"_s << u"不同"_s;
    // 3 × 2.5 = 7.5, which disagrees with the stated 7.6.
    QTest::newRow("amount disagrees with quantity x price")
        << "单号,客户名称,品名,数量,单价,金额\n7,甲,纸,3,2.5,7.6\n"_ba << u"第 2 行"_s << u"金额"_s << u"不符"_s;
    QTest::newRow("neither item nor amount") << "单号,客户,品名,金额\n1,甲,,\n"_ba
                                             << u"第 2 行"_s << u"品名"_s << u"既没有项目也没有金额"_s;
    // Nine lines for one receipt: the ninth data line sits on row 10, one past the limit of 8.
    QTest::newRow("a ninth line") << "单号,客户,品名,金额\n" + QByteArray("1,甲,物业费,1\n").repeated(9)
                                  << u"第 10 行"_s << QString() << u"最多 8 行"_s;
    // The day does not exist in its month.
    QTest::newRow("a date that is none") << "日期,单号,客户,品名,金额\n2026-02-30,1,甲,物业费,1\n"_ba
                                         << u"第 2 行"_s << u"日期"_s << u"不是日期"_s;
}

void TestBatchPrintDialog::refusalsNamedByRow()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, row);
    QFETCH(QString, column);
    QFETCH(QString, says);
    const auto batch = dialog();
    batch->openFile(write(u"refused.csv"_s, csv));
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Mapping);
    batch->check();
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Result);
    QVERIFY(!batch->isPrintable());
    QVERIFY(!batch->findChild<QPushButton *>(u"previewButton"_s)->isEnabled());
    // A single refusal stops the whole batch, not just the receipt it belongs to.
    QVERIFY2(batch->summaryText().contains(u"一张票据也不会打印"_s), qPrintable(batch->summaryText()));
    const QTableWidget *table = batch->refusalTable();
    QVERIFY(table->isVisible());
    QVERIFY(table->rowCount() >= 1);
    QCOMPARE(table->item(0, 0)->text(), row);
    QCOMPARE(table->item(0, 1)->text(), column);
    QVERIFY2(table->item(0, 2)->text().contains(says), qPrintable(table->item(0, 2)->text()));
    // Only one data row saves a screenshot, so runs do not overwrite it.
    if (qstrcmp(QTest::currentDataTag(), "amount no number") == 0)
        screenshot(batch.get(), u"batch-refusals"_s);
    // Back to the mapping, and nothing issued.
    batch->findChild<QPushButton *>(u"backButton"_s)->click();
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Mapping);
    QVERIFY(journaled().isEmpty());
    // A refused batch never creates the database file.
    QVERIFY(!QFile::exists(m_db));
}

void TestBatchPrintDialog::mappingRememberedForTheSameColumns()
{
    {
        const auto first = dialog();
        first->openFile(copyFees(u"december.csv"_s));
        mapFees(*first);
        // 客户 set aside although its name matches 顾客名称: remembered as set aside.
        first->mappingView()->setField(1, QString());
        first->check();
        QVERIFY(first->isPrintable());
        QVERIFY(first->batch().receipts.first().header.customer.isEmpty());
    }
    {
        // Another month's file, the same columns: the same mapping, unasked.
        const auto second = dialog();
        second->openFile(copyFees(u"january.csv"_s));
        // The second file has the same columns, so the first dialog's choices come back without
        // asking.
        QCOMPARE(second->mappingView()->field(4), u"金额"_s);
        QCOMPARE(second->mappingView()->field(1), QString());
        QCOMPARE(second->mappingView()->field(2), u"项目"_s);
        // Choosing a field another column has takes it from that column.
        second->mappingView()->setField(3, u"项目"_s);
        QCOMPARE(second->mappingView()->field(2), QString());
    }
    {
        // Other columns: proposed from the names again.
        const auto third = dialog();
        third->openFile(write(u"other.csv"_s, "单号,客户,品名,应收金额,备注\n1,甲,物业费,10,\n"_ba));
        // Different columns mean no remembered mapping applies, so 客户 is proposed by name again.
        // 应收金额 stays unmapped, and 备注 matches its own field.
        QCOMPARE(third->mappingView()->field(1), u"顾客名称"_s);
        QCOMPARE(third->mappingView()->field(3), QString());
        QCOMPARE(third->mappingView()->field(4), u"备注"_s);
    }
}

void TestBatchPrintDialog::numberIssuedForAnotherReceiptStops()
{
    // 2026120002 went to someone else before.
    ReceiptHeader header;
    header.invoiceDate = QDate(2026, 11, 30);
    header.number = u"2026120002"_s;
    header.customer = u"赵六"_s;
    ItemGrid grid;
    grid.setCell(ItemGrid::ItemColumn, ItemGrid::FirstItemRow, u"物业费"_s);
    grid.setCell(ItemGrid::AmountColumn, ItemGrid::FirstItemRow, u"99"_s);
    // Stored directly as already issued, for a customer the fees file does not use. The fees
    // file's second receipt carries this same number.
    m_journal->database().storeAll({JournalRecord::fromReceipt(header, grid)});

    const auto batch = dialog();
    batch->openFile(copyFees(u"fees.csv"_s));
    mapFees(*batch);
    batch->check();
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Result);
    QVERIFY(!batch->isPrintable());
    QVERIFY(!batch->findChild<QPushButton *>(u"previewButton"_s)->isEnabled());
    // Only that receipt is refused, in its 发票号码 column, and the message names the number.
    QCOMPARE(batch->refusalTable()->rowCount(), 1);
    QCOMPARE(batch->refusalTable()->item(0, 1)->text(), u"发票号码"_s);
    QVERIFY(batch->refusalTable()->item(0, 2)->text().contains(u"2026120002"_s));
    // The refused batch adds nothing; the one record is the entry stored above.
    QCOMPARE(journaled().size(), 1);
}

void TestBatchPrintDialog::jsonLinesNeedNoMapping()
{
    // Each line a receipt as store reads it: straight to what was found, no mapping step.
    const QByteArray lines =
        R"({"开票时间":"2026-12-13","发票号码":"J1","顾客名称":"甲","items":[{"项目":"物业费","金额":"320"}]})" "\n"
        "\n"
        R"({"开票时间":"2026-12-13","发票号码":"J2","顾客名称":"乙","items":[{"项目":"水费","数量":"12.5","单价":"3.8"}]})" "\n"_ba;
    const auto batch = dialog();
    batch->openFile(write(u"receipts.jsonl"_s, lines));
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Result);
    QVERIFY(batch->isPrintable());
    QCOMPARE(batch->batch().receipts.size(), 2);
    QCOMPARE(batch->batch().sum(), 367.5); // 320 + 12.5 × 3.8
    // There is no mapping step to go back to, so the back button stays hidden.
    QVERIFY(!batch->findChild<QPushButton *>(u"backButton"_s)->isVisible());

    // An empty file: said, and the dialog goes back to the start.
    batch->openFile(write(u"empty.csv"_s, QByteArray()));
    QCOMPARE(batch->step(), BatchPrintDialog::Step::File);
    QVERIFY(!batch->statusText().isEmpty());
    QVERIFY(!batch->findChild<QPushButton *>(u"previewButton"_s)->isEnabled());
}

// 重印所选…: receipts picked in 票据记录 with Ctrl print again as one batch, each a reprint of
// its own receipt; a void one among them is named and nothing prints.
void TestBatchPrintDialog::journalSelectionPrintsAgainAsOneBatch()
{
    const QByteArray lines =
        R"({"开票时间":"2026-12-13","发票号码":"R1","顾客名称":"甲","items":[{"项目":"物业费","金额":"320"}]})" "\n"
        R"({"开票时间":"2026-12-13","发票号码":"R2","顾客名称":"乙","items":[{"项目":"水费","数量":"12.5","单价":"3.8"}]})" "\n"
        R"({"开票时间":"2026-12-13","发票号码":"R3","顾客名称":"丙","items":[{"项目":"电费","数量":"2","单价":"0.55"},{"项目":"卫生费","金额":"10"}]})" "\n"_ba;
    // Issued without the dialog, so all three are in the journal before the list opens. R3 totals
    // 2 × 0.55 + 10 = 11.1.
    BatchIssue::issue(ReceiptBatch::fromJsonLines(lines), m_db, *m_journal);
    QCOMPARE(journaled().size(), 3);

    JournalWindow window(m_journal->database());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.model().rowCount(), 3);
    QStringList listed;
    // Records the list's own order, which the clicks below use, rather than assuming it matches
    // the numbers.
    for (int row = 0; row < 3; ++row)
        listed << window.model().record(row).header.number;
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QRect cell = window.view()->visualRect(window.model().index(row, 0));
        QTest::mouseClick(window.view()->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    click(0, Qt::NoModifier);
    // Ctrl adds row 2 to row 0, leaving row 1 unselected.
    click(2, Qt::ControlModifier);
    QList<JournalRecord> picked;
    // Connected before the button is clicked, so the emitted records are caught.
    connect(&window, &JournalWindow::batchReprintRequested, this, [&](const QList<JournalRecord> &records) { picked = records; });
    window.findChild<QPushButton *>(u"reprintSelectionButton"_s)->click();
    QCOMPARE(picked.size(), 2);
    // The picked records follow the list's order.
    QCOMPARE(picked[0].header.number, listed[0]);
    QCOMPARE(picked[1].header.number, listed[2]);

    const auto batch = dialog();
    // Uses the journal records directly, so there is no file and no mapping. The description
    // replaces a file name in the summary.
    batch->openReceipts(ReceiptBatch::fromJournal(picked), u"票据记录中选中的 2 张票据"_s);
    QCOMPARE(batch->step(), BatchPrintDialog::Step::Result);
    QVERIFY(batch->isPrintable());
    // Every receipt comes from the journal, so all count as reprints.
    QVERIFY2(batch->summaryText().contains(u"共 2 张票据（新开 0 张，重印 2 张）"_s), qPrintable(batch->summaryText()));
    QVERIFY2(!batch->summaryText().contains(u"文件"_s), qPrintable(batch->summaryText()));
    QVERIFY(!batch->findChild<QPushButton *>(u"backButton"_s)->isVisible());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir->filePath(u"again.pdf"_s));
    int previewPages = 0;
    batch->setPreviewSetUp([&](PreviewWindow &preview) {
        QTimer::singleShot(0, &preview, [&] {
            QTRY_VERIFY(preview.preparedCount() > 0);
            previewPages = int(preview.preparedReport().pages.size());
            preview.printTo(printer);
            preview.close();
        });
    });
    batch->preview();
    QCOMPARE(previewPages, 2);
    QVERIFY2(batch->statusText().contains(u"已记入票据记录"_s), qPrintable(batch->statusText()));

    // Still three receipts: the two picked were printed once more each.
    const QList<JournalRecord> after = journaled();
    QCOMPARE(after.size(), 3);
    for (const JournalRecord &record : after)
        QCOMPARE(record.reprintCount, record.header.number == listed[1] ? 0 : 1);

    // A void receipt in the selection: named, nothing asked of the dialog.
    window.refresh();
    window.view()->setCurrentIndex(window.model().index(1, 0));
    window.voidCurrent(u"写错了"_s);
    click(0, Qt::NoModifier);
    // A Shift-click from row 0 to row 2 selects all three, including the void row 1.
    click(2, Qt::ShiftModifier);
    // Asserts the throw, then calls again to read the message, which must name the void receipt's
    // number.
    QVERIFY_THROWS_EXCEPTION(Error, window.selectedForReprint());
    try {
        window.selectedForReprint();
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(listed[1]), qPrintable(error.message()));
    }
}

// Creates the QApplication that the widgets need, then runs every slot with init and cleanup
// around each.
QTEST_MAIN(TestBatchPrintDialog)
#include "tst_batchprintdialog.moc"

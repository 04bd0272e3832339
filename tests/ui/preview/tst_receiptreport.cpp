/*
 * Tests receipt printing from the main window's print command through to the preview, and how
 * ReceiptReport loads its template file. Each test runs in a fresh temporary directory that serves
 * as the application directory. A ModalWatcher callback handles each modal dialog during print():
 * it confirms message boxes, counting them, and reads then closes the preview once it has prepared
 * pages. The template tests drive loadTemplate() directly over a FakeDataset, changing, removing
 * and rewriting the file between loads.
 */
#include "ui/mainwindow/receiptreport.h"

#include "previewtesthelpers.h"

#include "core/itemgrid.h"
#include "report/defaulttemplate.h"
#include "report/templatefile.h"
#include "report/templatereader.h"
#include "ui/preview/previewwindow.h"
#include "ui/mainwindow/mainwindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace PreviewTest;

// The print command of the main window through to the preview, over a real receipt database.
class TestReceiptReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void printShowsOnlyTheReceiptJustStored();
    void missingTemplateGivesEmptyPreviewWithoutError();
    void templateLoadDiscardsEarlierDesign();
    void templateLoadFollowsTheFile();

private:
    // Types a receipt into the window and runs the print command; returns what the preview
    // showed when it had prepared.
    QStringList printReceipt(MainWindow &form, const QString &customer, const QStringList &items);

    // Made fresh by init() for each test, so no template file is left over from an earlier test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Counts message boxes the watchers closed; each test expects none.
    int m_messageBoxes = 0;
    // Set by printReceipt() when it reads the preview, and checked after the first print.
    bool m_modalMaximised = false;
};

void TestReceiptReport::init()
{
    // Wipes the stored settings under this organisation and application name, so no test starts
    // from values another test saved.
    QSettings(QStringLiteral("piaoju"), QStringLiteral("piaoju")).clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messageBoxes = 0;
}

QStringList TestReceiptReport::printReceipt(MainWindow &form, const QString &customer,
                                            const QStringList &items)
{
    form.customerEdit->setText(customer);
    // Blanks every item row first, so a second call on the same form leaves only the new items in
    // the grid.
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row)
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            form.grid().setCell(column, row, QString());
    // Item i goes to row FirstItemRow + i; for two items that is FirstItemRow and FirstItemRow +
    // 1, with fixed texts in columns 1 to 3 and the grid's line rule applied after the row is
    // filled.
    for (int i = 0; i < items.size(); ++i) {
        const int row = ItemGrid::FirstItemRow + i;
        form.grid().setCell(0, row, items.at(i));
        form.grid().setCell(1, row, QStringLiteral("个"));
        form.grid().setCell(2, row, QStringLiteral("1"));
        form.grid().setCell(3, row, QStringLiteral("5"));
        form.grid().applyLineRule(row);
    }

    QStringList shown;
    bool done = false;
    ModalWatcher watcher([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++m_messageBoxes;
            box->done(QMessageBox::Ok);
        } else if (auto *preview = qobject_cast<PreviewWindow *>(modal)) {
            // Waits until the preview has prepared pages, and the done flag keeps a repeated
            // report of the same preview from being read twice.
            if (preview->preparedCount() == 0 || done)
                return;
            done = true;
            shown = allTexts(preview->preparedReport());
            // Records whether the preview came up modal, maximised and parented to this form.
            m_modalMaximised = preview->isModal() && preview->isMaximized()
                               && preview->parentWidget() == &form;
            // Closing the preview lets form.print() return, so the texts can be handed back.
            preview->reject();
        }
    });
    form.print();
    return shown;
}

void TestReceiptReport::printShowsOnlyTheReceiptJustStored()
{
    const QString appDir = m_dir->path() + u'/';
    report::Report design = report::defaultReceiptTemplate();
    report::saveTemplate(design, appDir + QStringLiteral("printpf.fr3"));
    MainWindow form(appDir);
    ReceiptReport *receiptReport = ReceiptReport::attach(form);
    // attach() takes its template path from the application directory and parents the report to
    // the form, so Qt deletes it with the form.
    QCOMPARE(receiptReport->templatePath(), appDir + QStringLiteral("printpf.fr3"));
    QCOMPARE(receiptReport->parent(), &form);

    const QStringList first = printReceipt(form, QStringLiteral("第一位顾客"),
                                           {QStringLiteral("打印纸"), QStringLiteral("墨盒")});
    QVERIFY(m_modalMaximised);
    QVERIFY(first.contains(QStringLiteral("第一位顾客")));
    QVERIFY(first.contains(QStringLiteral("打印纸")));
    QVERIFY(first.contains(QStringLiteral("墨盒")));

    const QStringList second = printReceipt(form, QStringLiteral("第二位顾客"),
                                            {QStringLiteral("订书机")});
    QVERIFY(second.contains(QStringLiteral("第二位顾客")));
    QVERIFY(second.contains(QStringLiteral("订书机")));
    // The second preview must hold only the second receipt, so nothing from the first print may
    // remain in it.
    QVERIFY(!second.contains(QStringLiteral("第一位顾客")));
    QVERIFY(!second.contains(QStringLiteral("打印纸")));
    QVERIFY(!second.contains(QStringLiteral("墨盒")));
    QCOMPARE(m_messageBoxes, 0);
}

void TestReceiptReport::missingTemplateGivesEmptyPreviewWithoutError()
{
    const QString appDir = m_dir->path() + u'/';
    MainWindow form(appDir);
    ReceiptReport::attach(form);
    bool previewSeen = false;
    // Starts at -1 so a preview that was never read cannot pass as zero pages.
    int pages = -1;
    ModalWatcher watcher([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++m_messageBoxes;
            box->done(QMessageBox::Ok);
        } else if (auto *preview = qobject_cast<PreviewWindow *>(modal)) {
            if (preview->preparedCount() == 0)
                return;
            previewSeen = true;
            pages = int(preview->preparedReport().pages.size());
            QTimer::singleShot(50, preview, &QDialog::reject); // any late box would show first
        }
    });
    form.customerEdit->setText(QStringLiteral("顾客"));
    form.grid().setCell(0, ItemGrid::FirstItemRow, QStringLiteral("打印纸"));
    form.print();
    QVERIFY(previewSeen);
    // Without a template file the preview still opens, with no pages, and no error box appears.
    QCOMPARE(pages, 0);
    QCOMPARE(m_messageBoxes, 0);
}

void TestReceiptReport::templateLoadDiscardsEarlierDesign()
{
    FakeDataset dataset;
    // No file exists at this path yet, so the first load has nothing to read.
    ReceiptReport receiptReport(m_dir->filePath(QStringLiteral("printpf.fr3")), dataset);
    receiptReport.report() = report::defaultReceiptTemplate();
    receiptReport.settings().previewZoomPercent = 150;
    receiptReport.loadTemplate(); // no file: the design held before is gone, the settings stay
    QVERIFY(receiptReport.report().isEmpty());
    QVERIFY(receiptReport.report().fileName().isEmpty());
    QCOMPARE(receiptReport.settings().previewZoomPercent, 150);
}

// Each load gives the design in the file as it is now: never one edited in memory, never the one
// before a save, even a save that keeps the size and the time stamp.
void TestReceiptReport::templateLoadFollowsTheFile()
{
    FakeDataset dataset;
    const QString path = m_dir->filePath(QStringLiteral("printpf.fr3"));
    report::Report design = report::defaultReceiptTemplate();
    report::saveTemplate(design, path);
    ReceiptReport receiptReport(path, dataset);
    receiptReport.loadTemplate();
    const report::Report first = receiptReport.report();
    QVERIFY(!first.isEmpty());
    QCOMPARE(first.fileName(), path);

    receiptReport.report().takePage(0); // an edit in memory, not saved
    receiptReport.loadTemplate();
    // The reload replaces the unsaved edit with the design from the file.
    QVERIFY(receiptReport.report() == first);
    QCOMPARE(receiptReport.report().fileName(), path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Keeps the modification time so it can be put back after the write.
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    QByteArray bytes = file.readAll();
    const QByteArray edited = QByteArray(bytes).replace("顾客名称：", "客户名称：");
    // The replacement must keep the byte length, so the file size stays the same and cannot reveal
    // the change.
    QVERIFY(edited != bytes && edited.size() == bytes.size());
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(edited), edited.size());
    // With size and time stamp both as before, only the contents differ, and the next load must
    // still pick up the edit.
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    receiptReport.loadTemplate();
    // The loaded design must match a fresh read of the changed file, not the design loaded first.
    QVERIFY(receiptReport.report() == report::TemplateReader::readFile(path));
    QVERIFY(!(receiptReport.report() == first));

    QVERIFY(QFile::remove(path));
    // Once the file is gone, a load leaves an empty design with no file name.
    receiptReport.loadTemplate();
    QVERIFY(receiptReport.report().isEmpty());
    QVERIFY(receiptReport.report().fileName().isEmpty());

    // Writing the original design back makes the next load equal to the first one again.
    report::saveTemplate(design, path);
    receiptReport.loadTemplate();
    QVERIFY(receiptReport.report() == first);
}

QTEST_MAIN(TestReceiptReport)
#include "tst_receiptreport.moc"

/*
 * Opens PreviewWindow over a FakeDataset, or over ManyLines built on it, and checks the preview as
 * a user meets it. The checks cover preparation that waits for the first paint and runs once,
 * error boxes, printer choice, export and saving, find, zoom, navigation, the stored size and
 * fitting mode, cancelling a long run, and the toolbar's width. init clears the stored settings
 * and resets the two-line receipt before every test, so each starts alike. Most tests show the
 * window and wait for preparedCount to reach 1 before looking at the prepared report or page view.
 * Modal boxes are answered by ModalWatcher callbacks, so none blocks a test.
 */
#include "ui/preview/previewwindow.h"

#include "previewtesthelpers.h"

#include "report/defaulttemplate.h"
#include "report/reportobject.h"
#include "ui/preview/findbar.h"
#include "ui/preview/outlinepanel.h"
#include "ui/preview/pageview.h"
#include "ui/preview/preparationprogress.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace PreviewTest;

namespace {

// The receipt template with one more text naming a field frxDBDataset1 lacks.
report::Report templateWithUnknownField()
{
    // Starts from the default receipt so every other object still prepares and shows normally.
    report::Report report = report::defaultReceiptTemplate();
    report::ReportObject object = report::ReportObject::makeText(
        QStringLiteral("Memo99"), QRectF(120, 14, 40, 5), QStringLiteral("[frxDBDataset1.\"电话\"]"));
    // Put into the first band of page 0, so the unknown field is met while that band prepares.
    report.insertObject(report.page(0).bands.first().id, -1, object);
    return report;
}

} // namespace

// The print preview over an in-memory receipt.
class TestPreviewWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void opensMaximisedAtTrueSizeAndPreparesAfterShowing();
    void preparesOnceTheWindowHasPainted();
    void emptyReportGivesEmptyPreviewWithoutError();
    void unknownFieldShowsOneErrorBoxAndStaysOpen();
    void noPrinterSaysSoAndPrintsNothing();
    void printerOptionResolves_data();
    void printerOptionResolves();
    void exportedPdfCarriesThePageTexts();
    void savedReportOpensAgain();
    void findWalksMatchesAndWraps();
    void zoomCommands();
    void fittingModeIsRemembered();
    void navigationFollowsPages();
    void pageSetupPreparesAgain();
    void outlineJumpsToPage();
    void shortPreparationShowsNoProgress();
    void longPreparationCanBeCancelled_data();
    void longPreparationCanBeCancelled();
    void storedSizeFitsTheScreen_data();
    void storedSizeFitsTheScreen();
    void toolBarFitsTheWindow_data();
    void toolBarFitsTheWindow();
    void screenshots();

private:
    // Reset by init before each test; windows keep its address, so it must outlive them.
    FakeDataset m_dataset;
};

void TestPreviewWindow::init()
{
    // Runs before every test, so a stored size or fitting mode from one test can't reach the next;
    // fittingModeIsRemembered stores and reads within a single test.
    QSettings(QStringLiteral("piaoju"), QStringLiteral("piaoju")).clear();
    m_dataset.setReceipt(QStringLiteral("北京泓穆科技"), {QStringLiteral("打印纸"), QStringLiteral("墨盒")});
}

void TestPreviewWindow::opensMaximisedAtTrueSizeAndPreparesAfterShowing()
{
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    QCOMPARE(window.windowTitle(), QStringLiteral("预览"));
    QVERIFY(window.isModal());
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QCOMPARE(window.pageView()->zoom(), 1.0);
    QCOMPARE(window.preparedCount(), 0); // nothing is prepared before the window shows
    window.show();
    // show() does not prepare by itself: the count is still 0 right after it and reaches 1 only
    // once the event loop runs.
    QCOMPARE(window.preparedCount(), 0);
    QTRY_COMPARE(window.preparedCount(), 1);

    QCOMPARE(window.preparedReport().pages.size(), 1);
    const QStringList texts = allTexts(window.preparedReport());
    QVERIFY(texts.contains(QStringLiteral("北京泓穆科技")));
    QVERIFY(texts.contains(QStringLiteral("打印纸")));
    QVERIFY(texts.contains(QStringLiteral("墨盒")));
    QVERIFY(window.preparedReport().errors.isEmpty());

    // True size: an A4 sheet is 210 mm wide on screen at the screen's logical DPI.
    const QRect page = window.pageView()->pageRectInViewport(0);
    // At 96 dpi and zoom 1.0, the page is round(210 / 25.4 × 96) = 794 px wide and round(297 /
    // 25.4 × 96) = 1123 px high.
    const double dpi = window.pageView()->viewport()->logicalDpiX();
    QCOMPARE(page.width(), qRound(210 / 25.4 * dpi));
    QCOMPARE(page.height(), qRound(297 / 25.4 * dpi));
}

namespace {

// Notes the paints of a widget into a shared list of events.
class PaintRecorder : public QObject
{
public:
    // The list is not owned and must outlive the filter.
    explicit PaintRecorder(QStringList *events) : m_events(events) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_events->append(QStringLiteral("paint"));
        // Returning false lets every paint through, so recording doesn't change what is drawn.
        return false;
    }

private:
    QStringList *m_events;
};

} // namespace

// The window appears before any preparation: the page view has painted (empty) first, and the
// pages prepared afterwards are painted too. Preparing once, not again on later paints.
void TestPreviewWindow::preparesOnceTheWindowHasPainted()
{
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    // The window opens maximised; clearing that state lets the sizes set here and below take
    // effect.
    window.setWindowState(Qt::WindowNoState);
    window.resize(800, 600);
    QStringList events;
    PaintRecorder recorder(&events);
    // Filtering the viewport rather than the window records the page view's own paints.
    window.pageView()->viewport()->installEventFilter(&recorder);
    connect(&window, &PreviewWindow::preparing, &window,
            [&events] { events.append(QStringLiteral("preparing")); });
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    const QString paint = QStringLiteral("paint"), preparing = QStringLiteral("preparing");
    // QTRY waits for a paint after the preparing signal, since the prepared pages are painted
    // later in the event loop.
    QTRY_VERIFY(events.lastIndexOf(paint) > events.indexOf(preparing));
    QVERIFY(events.indexOf(paint) >= 0);
    QVERIFY(events.indexOf(paint) < events.indexOf(preparing));

    // A forced repaint and a resize are later paints that must not start a second preparation.
    window.pageView()->viewport()->repaint();
    window.resize(700, 500);
    QTest::qWait(2 * PreviewWindow::PrepareDelayMs); // the fallback timer has run out by now
    QCOMPARE(window.preparedCount(), 1);
    QCOMPARE(events.count(preparing), 1);
}

void TestPreviewWindow::emptyReportGivesEmptyPreviewWithoutError()
{
    int boxes = 0;
    ModalWatcher watcher([&boxes](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++boxes;
            box->done(QMessageBox::Ok);
        }
    });
    // report::Report() has no pages or objects, yet its empty preparation still counts once.
    PreviewWindow window(report::Report(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    // The short wait lets a box queued around preparation appear before the count is checked.
    QTest::qWait(50);
    QCOMPARE(boxes, 0);
    QVERIFY(window.preparedReport().pages.isEmpty());
    QVERIFY(window.isVisible());
    // With nothing prepared the print action stays disabled.
    QVERIFY(!window.findChild<QAction *>(QStringLiteral("actionPrint"))->isEnabled());
}

void TestPreviewWindow::unknownFieldShowsOneErrorBoxAndStaysOpen()
{
    QStringList shown;
    QString caption;
    // The watcher must exist before the preview, so it reaches the preview through this pointer,
    // set just after construction.
    PreviewWindow *window = nullptr;
    bool openBehindBox = false;
    ModalWatcher watcher([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shown.append(box->text());
            caption = box->windowTitle();
            // Records whether the preview was already visible when the box came up.
            openBehindBox = window && window->isVisible();
            box->done(QMessageBox::Ok);
        }
    });
    PreviewWindow preview(templateWithUnknownField(), &m_dataset);
    window = &preview;
    preview.show();
    QTRY_COMPARE(shown.size(), 1);
    QTest::qWait(100);
    QCOMPARE(shown.size(), 1); // once, though the field is met on the page
    QCOMPARE(caption, QStringLiteral("错误"));
    const QString line = QStringLiteral(
        "对象 Memo99：数据集 “frxDBDataset1” 中没有字段 “电话”，请在设计器中改正字段名称。");
    // The box text is the heading 发生下列的错误: followed by a newline and the error's line naming the
    // object, dataset and field.
    QCOMPARE(shown.first(), QStringLiteral("发生下列的错误:\n") + line);
    QVERIFY(openBehindBox);
    QVERIFY(preview.isVisible());
    // The rest of the receipt is still shown.
    QVERIFY(allTexts(preview.preparedReport()).contains(QStringLiteral("打印纸")));
}

void TestPreviewWindow::noPrinterSaysSoAndPrintsNothing()
{
    QStringList messages;
    bool printDialogSeen = false;
    ModalWatcher watcher([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append(box->text());
            box->done(QMessageBox::Ok);
        } else if (modal->objectName() == QLatin1String("printDialog")) {
            printDialogSeen = true;
            modal->close();
        }
    });
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    // NoPrinters lists no printer, so printing must stop at the message instead of opening the
    // dialog.
    window.setPrinterCatalog(std::make_unique<NoPrinters>());
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    window.findChild<QAction *>(QStringLiteral("actionPrint"))->trigger();
    QCOMPARE(messages, QStringList{QStringLiteral("在你的系统没有安装打印机")});
    QVERIFY(!printDialogSeen);
}

namespace {

class TwoPrinters : public PrinterCatalog
{
public:
    QStringList printerNames() const override
    {
        return {QStringLiteral("PDF"), QStringLiteral("Office")};
    }
    // The default is the second name, so falling back to the default can't be mistaken for taking
    // the first entry.
    QString defaultPrinterName() const override { return QStringLiteral("Office"); }
};

} // namespace

void TestPreviewWindow::printerOptionResolves_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("printer");
    // 预设 and an empty option both mean the default; a listed name is taken as is, and an unlisted
    // one falls back to the default.
    QTest::newRow("预设 is the default printer") << QStringLiteral("预设") << QStringLiteral("Office");
    QTest::newRow("empty is the default printer") << QString() << QStringLiteral("Office");
    QTest::newRow("a named printer") << QStringLiteral("PDF") << QStringLiteral("PDF");
    QTest::newRow("unknown name falls back") << QStringLiteral("Gone") << QStringLiteral("Office");
}

void TestPreviewWindow::printerOptionResolves()
{
    QFETCH(QString, option);
    QFETCH(QString, printer);
    QCOMPARE(TwoPrinters().resolve(option), printer);
    // With no printers every option, even PDF, resolves to an empty string.
    QCOMPARE(NoPrinters().resolve(option), QString());
}

void TestPreviewWindow::exportedPdfCarriesThePageTexts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    window.exportPdf(pdf);

    QProcess process;
    // -enc UTF-8 keeps the Chinese texts intact, and - sends the extracted text to standard output
    // instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                QStringLiteral("-")});
    // The tool gets up to 30 seconds, so a hang fails here instead of blocking.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // Compare without blanks: pdftotext joins and spaces words as it sees fit.
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString extracted = QString::fromUtf8(process.readAllStandardOutput()).remove(blanks);
    const QStringList texts = pageTexts(window.preparedReport().pages.first());
    // More than 20 texts make sure the page really carries content before each is looked for.
    QVERIFY(texts.size() > 20);
    // text is a copy, so removing its blanks leaves the page texts untouched; a text "A B" is
    // looked for as "AB".
    for (QString text : texts)
        QVERIFY2(extracted.contains(text.remove(blanks)), qPrintable(text));
}

void TestPreviewWindow::savedReportOpensAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.pjp"));
    QStringList before;
    {
        PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
        window.show();
        QTRY_COMPARE(window.preparedCount(), 1);
        before = allTexts(window.preparedReport());
        window.savePreparedReport(path);
    }
    // A window over an empty report, prepared once with zero pages, receives the file.
    PreviewWindow empty(report::Report(), &m_dataset);
    empty.show();
    QTRY_COMPARE(empty.preparedCount(), 1);
    empty.openPreparedReport(path);
    // The QStringList comparison also checks that the texts come back in the same order.
    QCOMPARE(allTexts(empty.preparedReport()), before);
    QCOMPARE(empty.pageView()->pageCount(), 1);
    // Print was disabled while the report was empty; loaded pages enable it.
    QVERIFY(empty.findChild<QAction *>(QStringLiteral("actionPrint"))->isEnabled());
}

void TestPreviewWindow::findWalksMatchesAndWraps()
{
    // Rows in the order 纸A, 笔, 纸B: 纸 matches the first and third, and 笔 between them never
    // matches.
    m_dataset.setReceipt(QStringLiteral("顾客"), {QStringLiteral("纸A"), QStringLiteral("笔"),
                                                  QStringLiteral("纸B")});
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    const report::PreparedPage &page = window.preparedReport().pages.first();
    // Gives the rect of the first item whose text equals text exactly, or a null QRectF when none
    // does.
    auto rectOf = [&page](const QString &text) {
        for (const report::PreparedItem &item : page.items)
            if (item.text == text)
                return item.rect;
        return QRectF();
    };

    QVERIFY(window.findNext(QStringLiteral("纸")));
    QCOMPARE(window.pageView()->highlightRect(), rectOf(QStringLiteral("纸A")));
    QVERIFY(window.findNext(QStringLiteral("纸")));
    QCOMPARE(window.pageView()->highlightRect(), rectOf(QStringLiteral("纸B")));
    QVERIFY(window.findNext(QStringLiteral("纸"))); // wraps to the first match
    QCOMPARE(window.pageView()->highlightRect(), rectOf(QStringLiteral("纸A")));
    QVERIFY(window.findNext(QStringLiteral("纸"), false)); // backwards wraps to the last
    QCOMPARE(window.pageView()->highlightRect(), rectOf(QStringLiteral("纸B")));
    // A failed search clears the highlight rather than keeping the last match.
    QVERIFY(!window.findNext(QStringLiteral("不在票据上")));
    QVERIFY(!window.pageView()->highlightRect().isValid());
    QVERIFY(window.findNext(QStringLiteral("no.0042"))); // letter case ignored by default
    // With the third argument true the same lower-case search fails, so that argument turns case
    // matching on.
    QVERIFY(!window.findNext(QStringLiteral("no.0042"), true, true));

    // Through the find bar: Ctrl+F, typing searches at once.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.findBar()->isVisible());
    // setText alone searches, without Return, and the highlight moves to 笔.
    window.findBar()->lineEdit()->setText(QStringLiteral("笔"));
    QCOMPARE(window.pageView()->highlightRect(), rectOf(QStringLiteral("笔")));
    QTest::keyClick(window.findBar()->lineEdit(), Qt::Key_Escape);
    QVERIFY(!window.findBar()->isVisible());
    QVERIFY(window.isVisible()); // Esc in the find bar closes only the bar
}

void TestPreviewWindow::zoomCommands()
{
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.resize(900, 700);
    window.setWindowState(Qt::WindowNoState);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    PageView *view = window.pageView();
    auto *box = window.findChild<QComboBox *>(QStringLiteral("zoomBox"));
    // The box starts at 100%, matching zoom 1.0.
    QCOMPARE(box->currentText(), QStringLiteral("100%"));

    window.findChild<QAction *>(QStringLiteral("actionZoomIn"))->trigger();
    // Steps here are 0.25: in gives 1.25, then two outs give 0.75.
    QCOMPARE(view->zoom(), 1.25);
    QCOMPARE(box->currentText(), QStringLiteral("125%"));
    window.findChild<QAction *>(QStringLiteral("actionZoomOut"))->trigger();
    window.findChild<QAction *>(QStringLiteral("actionZoomOut"))->trigger();
    QCOMPARE(view->zoom(), 0.75);

    window.findChild<QAction *>(QStringLiteral("actionWholePage"))->trigger();
    QCOMPARE(view->zoomMode(), PageView::ZoomMode::WholePage);
    QRect page = view->pageRectInViewport(0);
    QVERIFY(view->viewport()->rect().contains(page)); // the whole sheet is in sight
    QCOMPARE(box->currentText(), QStringLiteral("整页"));

    window.findChild<QAction *>(QStringLiteral("actionPageWidth"))->trigger();
    // The scroll area shows its vertical bar in a later layout pass: measure what is on screen then.
    // Between the page and the viewport's edges only the desk margins remain (16 px each side).
    const auto pageWidthGap = [view] {
        return view->viewport()->width() - view->pageRectInViewport(0).width();
    };
    QTRY_VERIFY(view->verticalScrollBar()->isVisible());
    // The gap is the viewport's width minus the page's: two 16 px margins make 32, and up to 34 is
    // accepted.
    QVERIFY2(pageWidthGap() >= 0 && pageWidthGap() <= 34, qPrintable(QString::number(pageWidthGap())));

    // Ctrl+wheel zooms, a typed value in the box too.
    view->setZoom(1.0);
    // An angleDelta of 120 is one wheel notch; with Ctrl held it zooms one step, 1.0 to 1.25.
    QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(view->zoom(), 1.25);
    // A typed number is read as a percentage: 60 becomes zoom 0.6.
    box->lineEdit()->setText(QStringLiteral("60"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(view->zoom(), 0.6);
}

void TestPreviewWindow::fittingModeIsRemembered()
{
    {
        PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
        window.show();
        QTRY_COMPARE(window.preparedCount(), 1);
        window.findChild<QAction *>(QStringLiteral("actionWholePage"))->trigger();
        // The window closes with WholePage chosen; since init ran only before this test, the
        // second window sees what this one left.
        window.reject();
    }
    PreviewWindow again(report::defaultReceiptTemplate(), &m_dataset);
    auto *box = again.findChild<QComboBox *>(QStringLiteral("zoomBox"));
    auto *whole = again.findChild<QAction *>(QStringLiteral("actionWholePage"));
    auto *width = again.findChild<QAction *>(QStringLiteral("actionPageWidth"));
    // Before the page is prepared the box already says what will be shown.
    QCOMPARE(box->currentText(), QStringLiteral("整页"));
    QVERIFY(whole->isChecked());
    again.show();
    QTRY_COMPARE(again.preparedCount(), 1);
    PageView *view = again.pageView();
    QCOMPARE(view->zoomMode(), PageView::ZoomMode::WholePage);
    // What the box says is what is shown: the prepared sheet fits the view whole.
    QTRY_VERIFY(view->viewport()->rect().contains(view->pageRectInViewport(0)));
    // The test expects the fitted zoom to be below 1.0, smaller than true size.
    QVERIFY(view->zoom() < 1.0);
    QCOMPARE(box->currentText(), QStringLiteral("整页"));
    QVERIFY(whole->isChecked());
    QVERIFY(!width->isChecked());

    // Leaving the fitting for a percentage releases the button; 整页 pressed twice stays pressed.
    again.findChild<QAction *>(QStringLiteral("actionZoom100"))->trigger();
    QCOMPARE(box->currentText(), QStringLiteral("100%"));
    QVERIFY(!whole->isChecked());
    // Triggering 整页 while it is already active must not uncheck it, unlike a plain checkable
    // toggle.
    whole->trigger();
    whole->trigger();
    QVERIFY(whole->isChecked());
    QCOMPARE(box->currentText(), QStringLiteral("整页"));
}

void TestPreviewWindow::navigationFollowsPages()
{
    QStringList items;
    // 80 rows are expected to need at least 3 pages, checked just below.
    for (int i = 0; i < 80; ++i)
        items.append(QStringLiteral("项目%1").arg(i + 1));
    m_dataset.setReceipt(QStringLiteral("多页"), items);
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    const int pages = window.pageView()->pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    auto *pageBox = window.findChild<QSpinBox *>(QStringLiteral("pageBox"));
    // The spin box counts from 1 while currentPage counts from 0: box value 2 is page 1.
    QCOMPARE(pageBox->maximum(), pages);
    QCOMPARE(pageBox->value(), 1);

    window.findChild<QAction *>(QStringLiteral("actionNextPage"))->trigger();
    QCOMPARE(window.pageView()->currentPage(), 1);
    QCOMPARE(pageBox->value(), 2);
    window.findChild<QAction *>(QStringLiteral("actionLastPage"))->trigger();
    QCOMPARE(window.pageView()->currentPage(), pages - 1);
    window.findChild<QAction *>(QStringLiteral("actionFirstPage"))->trigger();
    QCOMPARE(window.pageView()->currentPage(), 0);
    pageBox->setValue(2);
    QCOMPARE(window.pageView()->currentPage(), 1);

    // With focus on the page view, End goes to the last page, PageUp one back, Home to the first,
    // and PageDown to the second.
    window.pageView()->setFocus();
    QTest::keyClick(window.pageView(), Qt::Key_End);
    QCOMPARE(window.pageView()->currentPage(), pages - 1);
    QTest::keyClick(window.pageView(), Qt::Key_PageUp);
    QCOMPARE(window.pageView()->currentPage(), pages - 2);
    QTest::keyClick(window.pageView(), Qt::Key_Home);
    QCOMPARE(window.pageView()->currentPage(), 0);
    QTest::keyClick(window.pageView(), Qt::Key_PageDown);
    QCOMPARE(window.pageView()->currentPage(), 1);
}

void TestPreviewWindow::pageSetupPreparesAgain()
{
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    report::Page page = window.report().page(0);
    // A5 (148 × 210 mm) in landscape with 5 mm margins.
    page.paperSize = QSizeF(148, 210);
    page.orientation = report::Page::Orientation::Landscape;
    page.margins = QMarginsF(5, 5, 5, 5);
    window.applyPageSetup(page);
    // applyPageSetup prepares at once: the count is 2 with no waiting.
    QCOMPARE(window.preparedCount(), 2);
    // Landscape swaps the sides, so the A5 page is 210 wide and 148 high.
    QCOMPARE(window.preparedReport().pages.first().size, QSizeF(210, 148));
    // The title's first field moved with the margins: 5 mm in, not 10.
    QRectF customer;
    for (const report::PreparedItem &item : window.preparedReport().pages.first().items)
        if (item.text == QStringLiteral("顾客名称："))
            customer = item.rect;
    // With 10 mm margins this was (18, 24); with 5 mm margins it is (13, 19).
    QCOMPARE(customer.topLeft(), QPointF(5 + 8, 5 + 14));
}

void TestPreviewWindow::outlineJumpsToPage()
{
    QStringList items;
    for (int i = 0; i < 80; ++i)
        items.append(QStringLiteral("项目%1").arg(i + 1));
    m_dataset.setReceipt(QStringLiteral("多页"), items);
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    window.findChild<QAction *>(QStringLiteral("actionOutline"))->trigger();
    OutlinePanel *outline = window.outlinePanel();
    QVERIFY(outline->isVisible());
    // The outline holds one row per page.
    QCOMPARE(outline->count(), window.pageView()->pageCount());
    const QModelIndex last = outline->model()->index(outline->count() - 1, 0);
    // Scrolling first brings the last row's rectangle into the viewport, so the click lands on it.
    outline->scrollTo(last);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(last).center());
    QCOMPARE(window.pageView()->currentPage(), outline->count() - 1);
}

void TestPreviewWindow::storedSizeFitsTheScreen_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("kept");
    // Sizes beyond the available area are bounded per side: 5000 × 400 keeps its height when that
    // fits and trims its width.
    QTest::newRow("fits") << QSize(640, 480) << true;
    QTest::newRow("hand-edited 32000 x 32000") << QSize(32000, 32000) << false;
    QTest::newRow("from a wider screen") << QSize(5000, 400) << false;
}

void TestPreviewWindow::storedSizeFitsTheScreen()
{
    QFETCH(QSize, stored);
    QFETCH(bool, kept);
    {
        QSettings settings(QStringLiteral("piaoju"), QStringLiteral("piaoju"));
        // The QSettings object is destroyed at the end of this block, which writes the value
        // before the window reads it.
        settings.setValue(QStringLiteral("Preview/size"), stored);
    }
    // The window is never shown; its size is already settled at construction.
    PreviewWindow window(report::Report(), &m_dataset);
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Whatever was stored, the window never exceeds the primary screen's available area.
    QVERIFY(window.width() <= available.width() && window.height() <= available.height());
    if (kept)
        QCOMPARE(window.size(), stored);
    else
        QCOMPARE(window.size(), stored.boundedTo(available));
}

void TestPreviewWindow::shortPreparationShowsNoProgress()
{
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    // Made only for a run that lasts: a receipt never calls for it.
    QVERIFY(!window.findChild<PreparationProgress *>());
    QVERIFY(!QApplication::overrideCursor());
    // With one page, the status names page 1 of 1.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
             QStringLiteral("第 1 页，共 1 页"));
}

namespace {

// A receipt of a million item lines, made up as they are read.
class ManyLines : public FakeDataset
{
public:
    static constexpr int Lines = 1000000;
    // A million rows while open, none once closed.
    int rowCount() const override { return isOpen() ? Lines : 0; }
    QVariant value(int row, int field) const override
    {
        // Rows cycle through those set by setReceipt: with two rows, row 5 gives the second.
        return rows.at(row % rows.size()).value(field);
    }
};

} // namespace

void TestPreviewWindow::longPreparationCanBeCancelled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("closing the window") << QStringLiteral("close");
}

void TestPreviewWindow::longPreparationCanBeCancelled()
{
    QFETCH(QString, how);
    int boxes = 0;
    ModalWatcher watcher([&boxes](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++boxes;
            box->done(QMessageBox::Ok);
        }
    });
    // The dataset lives in this test; the window only points to it.
    ManyLines dataset;
    dataset.setReceipt(QStringLiteral("多页"), {QStringLiteral("打印纸"), QStringLiteral("墨盒")});
    PreviewWindow window(report::defaultReceiptTemplate(), &dataset);
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 700);

    // Timers fire while the run lets the window paint, that is once the progress shows.
    QString progressText;
    bool stayedOpen = false;
    // Every 20 ms this timer looks for the visible cancel button and, once found, cancels in the
    // way the row names.
    QTimer operatorHand;
    connect(&operatorHand, &QTimer::timeout, &window, [&] {
        auto *button = window.findChild<QPushButton *>(QStringLiteral("cancelPrepareButton"));
        // Acts only once: after progressText is filled, every later tick returns here.
        if (!button || !button->isVisible() || !progressText.isEmpty())
            return;
        // Kept for the check below that the progress text reports rows with " 行，".
        progressText = window.findChild<QProgressBar *>(QStringLiteral("prepareProgressBar"))->text();
        if (how != u"close") {
            // Other input waits: the toolbar's close button does nothing now.
            QToolBar *bar = window.toolBar();
            QWidget *close = bar->widgetForAction(window.findChild<QAction *>(QStringLiteral("actionClose")));
            QTest::mouseClick(close, Qt::LeftButton);
            // stayedOpen shows that the toolbar's close click left the window visible during the
            // run.
            stayedOpen = window.isVisible();
            window.grab().save(QStringLiteral("/tmp/preview-progress.png"));
        }
        if (how == u"button")
            QTest::mouseClick(button, Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(window.pageView(), Qt::Key_Escape);
        else
            window.close();
    });
    operatorHand.start(20);
    window.show();
    // A run over a million rows gets up to 120 seconds; cancelling ends it far sooner, and the
    // cut-short run still counts as the one preparation.
    QTRY_COMPARE_WITH_TIMEOUT(window.preparedCount(), 1, 120000);
    operatorHand.stop();

    QVERIFY2(progressText.contains(QStringLiteral(" 行，")), qPrintable(progressText));
    const report::PreparedReport &prepared = window.preparedReport();
    QVERIFY(prepared.cancelled);
    QVERIFY(prepared.errors.isEmpty());
    const int pages = int(prepared.pages.size());
    QVERIFY(pages >= 1);
    // At 30 rows a page, the full run would take 33,333 pages; fewer pages shows it stopped early.
    QVERIFY(pages < ManyLines::Lines / 30); // far from all of them
    QCOMPARE(window.pageView()->pageCount(), pages);
    // Cancelling leaves the dataset closed.
    QVERIFY(!dataset.isOpen());
    QTest::qWait(50);
    QCOMPARE(boxes, 0); // cancelling is no error
    QVERIFY(!QApplication::overrideCursor());
    // The progress widget made for this run stays as a child, but hidden.
    QVERIFY(!window.findChild<PreparationProgress *>()->isVisible());
    // After closing there is nothing further to check on the window.
    if (how == u"close") {
        QVERIFY(!window.isVisible());
        return;
    }
    QVERIFY(stayedOpen);
    QVERIFY(window.isVisible());
    // The status reports the cancel and the number of pages kept.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
             QStringLiteral("已取消：显示前 %1 页").arg(pages));

    // Usable again: clicks and keys reach the window.
    if (pages > 1) {
        QWidget *next = window.toolBar()->widgetForAction(
            window.findChild<QAction *>(QStringLiteral("actionNextPage")));
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(window.pageView()->currentPage(), 1);
    }
    window.pageView()->setFocus();
    QTest::keyClick(window.pageView(), Qt::Key_End);
    QCOMPARE(window.pageView()->currentPage(), pages - 1);
    // Rows read before cancelling stay on the shown pages.
    QVERIFY(allTexts(window.preparedReport()).contains(QStringLiteral("墨盒")));
}

void TestPreviewWindow::toolBarFitsTheWindow_data()
{
    QTest::addColumn<int>("width");
    // The preview's first size, and maximised on a 1366 × 768 screen: every button shows, none
    // behind the toolbar's » menu.
    QTest::newRow("first size") << 1000;
    QTest::newRow("1366 x 768") << 1366;
}

void TestPreviewWindow::toolBarFitsTheWindow()
{
    QFETCH(int, width);
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.setEditHandler([](report::Report &) { return false; }); // 编辑 shows, as from 打印
    window.setWindowState(Qt::WindowNoState);
    window.resize(width, 700);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    QToolBar *bar = window.toolBar();
    // The toolbar's preferred width must fit the window's width, 1000 or 1366 px.
    QVERIFY2(bar->sizeHint().width() <= width,
             qPrintable(QStringLiteral("%1 px wanted").arg(bar->sizeHint().width())));
    // qt_toolbar_ext_button is Qt's object name for the toolbar's » overflow button; it may not
    // exist at all, which also passes.
    auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(!extension || !extension->isVisible());
    for (QAction *action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget *button = bar->widgetForAction(action);
        QVERIFY2(button && button->isVisible(), qPrintable(action->objectName()));
        // Each button must be visible and lie wholly inside the toolbar's rectangle.
        QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(action->objectName()));
    }
}

void TestPreviewWindow::screenshots()
{
    PreviewWindow window(report::defaultReceiptTemplate(), &m_dataset);
    window.setWindowState(Qt::WindowNoState);
    window.resize(1100, 900);
    window.show();
    QTRY_COMPARE(window.preparedCount(), 1);
    // The first grab shows 100% zoom; the second shows whole-page zoom with the outline open and
    // 墨盒 highlighted.
    QVERIFY(window.grab().save(QStringLiteral("/tmp/preview-100.png")));
    window.findChild<QAction *>(QStringLiteral("actionWholePage"))->trigger();
    window.findChild<QAction *>(QStringLiteral("actionOutline"))->trigger();
    QVERIFY(window.findNext(QStringLiteral("墨盒")));
    QVERIFY(window.grab().save(QStringLiteral("/tmp/preview-whole.png")));
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"

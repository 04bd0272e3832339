/*
 * Tests the preview's handling of pre-printed paper. A template's scanned background shows in the
 * page view only after the show-background action is triggered. A text field that overflows is
 * reported in a message box before the print dialog opens, and cancelling that box stops the
 * print. A printer's saved calibration moves the ink of a real print on a CUPS queue named "PDF".
 * The PDF check renders the spooled file with PdfInk and compares the ink box of each square with
 * its calibration-mapped rectangle.
 */
#include "pdfink.h"
#include "previewtesthelpers.h"

#include "report/calibrationstore.h"
#include "report/defaulttemplate.h"
#include "ui/preview/pageview.h"
#include "ui/preview/previewwindow.h"
#include "ui/preview/reportprinting.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <climits>

using namespace PreviewTest;

// The pre-printed paper pieces inside the preview: calibration when printing, the scanned form
// on screen only, the overflow warning before the print dialog.
class TestPreviewPaper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void backgroundShowsOnlyWhenTurnedOn();
    void overflowIsListedBeforePrinting();
    void cupsQueuePrintsCalibrated();

private:
    // Returns an empty pointer when the first preparation does not finish within qWaitFor's
    // default five seconds, so callers check the result before using it.
    std::unique_ptr<PreviewWindow> preparedWindow(const report::Report &report);
    // Its receipt is set once in initTestCase and used by every window that preparedWindow opens.
    FakeDataset m_dataset;
};

namespace {

// A printer catalog offering one queue, so the print command goes on to its questions.
class OnePrinter : public PrinterCatalog
{
public:
    // The single queue is also the default, so no choice of printer is left open.
    QStringList printerNames() const override { return {QStringLiteral("Counter")}; }
    QString defaultPrinterName() const override { return QStringLiteral("Counter"); }
};

// A solid red 100 × 140 PNG, so any strongly red pixel in the page view can only come from the
// background.
QByteArray redScan()
{
    QImage image(100, 140, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Samples every third pixel in each direction, so a 300 × 300 grab checks 100 × 100 = 10,000
// pixels; only clear red counts.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++count;
        }
    return count;
}

// Two solid squares: their ink edges are sharp to measure.
report::PreparedReport squares()
{
    report::PreparedReport prepared;
    report::PreparedPage page;
    // The two squares lie far apart on the page, so the test checks the calibration at two distant
    // points.
    for (const QRectF &rect : {QRectF(30, 40, 10, 10), QRectF(150, 250, 10, 10)}) {
        report::PreparedItem item;
        item.kind = report::PreparedItem::Kind::Rectangle;
        item.rect = rect;
        item.style.fill = Qt::black;
        page.items.append(item);
    }
    prepared.pages.append(page);
    return prepared;
}

} // namespace

void TestPreviewPaper::initTestCase()
{
    // Clears whatever an earlier run stored under these names, so no saved choice or calibration
    // changes what the tests see.
    QSettings(QStringLiteral("piaoju"), QStringLiteral("piaoju")).clear();
    m_dataset.setReceipt(QStringLiteral("北京泓穆科技"), {QStringLiteral("打印纸")});
}

std::unique_ptr<PreviewWindow> TestPreviewPaper::preparedWindow(const report::Report &report)
{
    auto window = std::make_unique<PreviewWindow>(report, &m_dataset);
    window->show();
    if (!QTest::qWaitFor([&window] { return window->preparedCount() == 1; }))
        return {};
    return window;
}

void TestPreviewPaper::backgroundShowsOnlyWhenTurnedOn()
{
    report::Report report = report::defaultReceiptTemplate();
    // The scan covers the whole 210 × 297 page.
    report.page(0).background = {redScan(), QRectF(0, 0, 210, 297), 0, {}};
    const auto window = preparedWindow(report);
    QVERIFY(window);
    QVERIFY(window->findChild<QAction *>(QStringLiteral("actionCalibratePrinter")));
    auto *show = window->findChild<QAction *>(QStringLiteral("actionShowBackground"));
    QVERIFY(show && show->isEnabled() && !show->isChecked());
    // Fits the whole page, and with it the background, into the viewport before the grab.
    window->pageView()->setZoomMode(PageView::ZoomMode::WholePage);
    // Not triggered yet, so no red sample may appear: the background is off by default.
    QCOMPARE(redPixels(window->pageView()->viewport()->grab().toImage()), 0);
    show->trigger();
    QVERIFY(window->pageView()->showBackground());
    QVERIFY(redPixels(window->pageView()->viewport()->grab().toImage()) > 100);

    // A template without a scan has nothing to show.
    const auto plain = preparedWindow(report::defaultReceiptTemplate());
    QVERIFY(!plain->findChild<QAction *>(QStringLiteral("actionShowBackground"))->isEnabled());
}

void TestPreviewPaper::overflowIsListedBeforePrinting()
{
    FakeDataset dataset;
    // A customer name far longer than its field, so preparing the receipt records an overflow.
    dataset.setReceipt(QStringLiteral("北京泓穆科技有限公司第一分公司驻上海市浦东新区陆家嘴金融贸易区办事处联络组"),
                       {QStringLiteral("打印纸")});
    PreviewWindow window(report::defaultReceiptTemplate(), &dataset);
    window.setPrinterCatalog(std::make_unique<OnePrinter>());
    window.show();
    QVERIFY(QTest::qWaitFor([&window] { return window.preparedCount() == 1; }));
    QString warning;
    QStringList seen;
    // Answers each modal dialog as it opens and records its object name. It cancels the warning
    // box so printing stops, and closes any other dialog so the test cannot hang.
    ModalWatcher watcher([&](QWidget *modal) {
        seen.append(modal->objectName());
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            warning = box->informativeText();
            box->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        } else {
            modal->close();
        }
    });
    window.print();
    // The warning names the page, the object and the start of the text that did not fit.
    QVERIFY2(warning.contains(QStringLiteral("第 1 页，Memo5：“北京泓穆")), qPrintable(warning));
    QVERIFY(!seen.contains(QStringLiteral("printDialog"))); // cancelled before the print dialog
}

void TestPreviewPaper::cupsQueuePrintsCalibrated()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    if (!QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF")))
        QSKIP("no CUPS queue \"PDF\": run scripts/cups-pdf-printer.sh (as root)");
    const QString out = PdfInk::cupsPdfOutFolder();
    if (out.isEmpty() || !QFileInfo(out).isDir())
        QSKIP("the cups-pdf output folder (Out in /etc/cups/cups-pdf.conf) is not a fixed folder");

    const report::Calibration calibration{1.5, -0.8, 99.5, 99.5};
    // Saved before printing so the print to queue "PDF" uses it. The reset afterwards keeps later
    // prints uncalibrated.
    report::CalibrationStore().save(QStringLiteral("PDF"), calibration);
    // Files already in the folder are remembered, so an older output with the same name is not
    // taken for this print.
    const QStringList before = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("PDF"));
    printer.setDocName(QStringLiteral("piaoju-calibration-test"));
    ReportPrinting::print(squares(), printer);
    report::CalibrationStore().save(QStringLiteral("PDF"), report::Calibration());

    QString pdf;
    // Polls for up to 60 s. A file counts only when it is new, carries the document name and has
    // "%%EOF" in its last 32 bytes, meaning it has been written to the end.
    const bool arrived = QTest::qWaitFor([&] {
        for (const QString &file : QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (before.contains(file) || !file.contains(QStringLiteral("piaoju-calibration-test")))
                continue;
            QFile f(QDir(out).filePath(file));
            if (f.open(QIODevice::ReadOnly) && f.size() > 0) {
                // qMin keeps the seek at zero or later for a file shorter than 32 bytes.
                f.seek(f.size() - qMin<qint64>(f.size(), 32));
                if (f.readAll().contains("%%EOF")) {
                    pdf = f.fileName();
                    return true;
                }
            }
        }
        return false;
    }, 60000);
    QVERIFY2(arrived, "the PDF queue wrote no file; see /var/log/cups/error_log");
    constexpr int Dpi = 400; // finer pages exceed the image reader's memory limit
    const QImage page = PdfInk::render(pdf, Dpi);
    QVERIFY(!page.isNull());
    const report::PreparedReport printed = squares();
    for (const report::PreparedItem &item : printed.pages.first().items) {
        // The expected box is the square's two corners passed through calibration.map.
        const QRectF expected(calibration.map(item.rect.topLeft()),
                              calibration.map(item.rect.bottomRight()));
        // The search is confined to the uncalibrated square widened by 5 on every side, so the
        // other square's ink cannot enter the measurement.
        const QRectF ink = PdfInk::inkBox(page, item.rect.adjusted(-5, -5, 5, 5), Dpi);
        const QString where = QStringLiteral("ink at (%1, %2)-(%3, %4), expected (%5, %6)-(%7, %8)")
                                  .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())
                                  .arg(expected.left()).arg(expected.top())
                                  .arg(expected.right()).arg(expected.bottom());
        // Within two pixels at 400 dpi.
        QVERIFY2(qAbs(ink.left() - expected.left()) < 0.15, qPrintable(where));
        QVERIFY2(qAbs(ink.top() - expected.top()) < 0.15, qPrintable(where));
        QVERIFY2(qAbs(ink.right() - expected.right()) < 0.15, qPrintable(where));
        QVERIFY2(qAbs(ink.bottom() - expected.bottom()) < 0.15, qPrintable(where));
    }
    // Removes the test's output so the queue's folder does not collect one file per run.
    QFile::remove(pdf);
}

QTEST_MAIN(TestPreviewPaper)
#include "tst_previewpaper.moc"

/*
 * Drives the paper dialogs on their own, without a designer window: the printer calibration dialog
 * with its per-printer store, the calibration page printed to PDF, the background dialog that
 * places a scan on the page by two marks or by its own registration, the zoomable ScanView, and
 * the overflow warning box. Scans are built in memory, either as plain white PNGs or as
 * SyntheticScan and FlatbedScan sheets whose pageToPixel transform gives the true position to
 * measure the dialog's result against. Some tests also save pictures or files when an environment
 * variable names where to put them.
 */
#include "ui/paper/backgrounddialog.h"
#include "ui/paper/calibrationdialog.h"
#include "ui/paper/calibrationpageprinter.h"
#include "ui/paper/overflowwarning.h"
#include "ui/paper/scanview.h"

#include "flatbedscan.h"
#include "syntheticscan.h"

#include "core/error.h"
#include "form/scanregistration.h"

#include "form/calibrationpage.h"
#include "form/calibrationstore.h"

#include <QApplication>
#include <QBuffer>
#include <QWheelEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

class TestPaperDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calibrationDialogSavesCorrection();
    void calibrationDialogRefusesBadMeasurement();
    void calibrationPagePrints();
    void backgroundDialogPlacesScan();
    void backgroundDialogExplainsSameMarks();
    void backgroundDialogRegistersByItself();
    void backgroundDialogSaysWhyImageIsUnreadable();
    void backgroundDialogDrawsPaperAndFieldsWherePlaced();
    void backgroundDialogShowsRefusalThenTakesMarks();
    void scanViewZoomsAroundPointer();
    void overflowWarningListsEachText();
};

void TestPaperDialogs::calibrationDialogSavesCorrection()
{
    QTemporaryDir dir;
    // The store is a settings file in a fresh folder, so no calibration from another run can be
    // loaded.
    const CalibrationStore store(dir.filePath(u"cal.ini"_qs));
    CalibrationDialog dialog({u"Office"_qs, u"Counter"_qs}, u"Counter"_qs);
    dialog.setStore(store);
    QCOMPARE(dialog.printerName(), u"Counter"_qs);
    auto *save = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
    QVERIFY(!save->isEnabled()); // nothing measured yet
    // The printer put A 1 mm right and 0.5 mm low and stretched the page by 0.5 % across.
    const QList<QPointF> marks = CalibrationPage::marks();
    // Marks 0 and 3 are shifted 1 mm right and 0.5 mm down, and x is stretched by 1.005. The saved
    // correction is the inverse: x scale 100 / 1.005, about 99.50 %, x offset -1 / 1.005, about
    // -0.995 mm, and y offset -0.5 mm.
    dialog.setMeasurement(QPointF(1 + 1.005 * marks[0].x(), 0.5 + marks[0].y()),
                          QPointF(1 + 1.005 * marks[3].x(), 0.5 + marks[3].y()));
    QVERIFY(save->isEnabled());
    save->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Calibration saved = store.load(u"Counter"_qs);
    QVERIFY(qAbs(saved.scaleXPercent - 100 / 1.005) < 1e-9);
    QVERIFY(qAbs(saved.offsetXMm + 1 / 1.005) < 1e-9);
    QVERIFY(qAbs(saved.offsetYMm + 0.5) < 1e-9);
    // Corrections are kept per printer name, so saving for Counter leaves Office at the default
    // Calibration.
    QCOMPARE(store.load(u"Office"_qs), Calibration());
    // Reopened, the dialog shows it, and can take it back.
    CalibrationDialog again({u"Counter"_qs}, u"Counter"_qs);
    again.setStore(store);
    // A second dialog on the same store reads the saved scale back and shows it with two decimals.
    QVERIFY(again.findChild<QLabel *>(u"currentLabel"_qs)->text().contains(u"99.50"_qs));
    again.findChild<QPushButton *>(u"resetButton"_qs)->click();
    // The reset button writes the default back, so loading afterwards compares equal to
    // Calibration().
    QCOMPARE(store.load(u"Counter"_qs), Calibration());
}

void TestPaperDialogs::calibrationDialogRefusesBadMeasurement()
{
    QTemporaryDir dir;
    CalibrationDialog dialog({u"Office"_qs}, u"Office"_qs);
    dialog.setStore(CalibrationStore(dir.filePath(u"cal.ini"_qs)));
    dialog.setMeasurement(QPointF(20, 20), QPointF(20, 277)); // D typed as C
    // The points do not match the page's mark distances, so Save stays disabled and the result
    // label names the difference as too large.
    QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->isEnabled());
    QVERIFY(dialog.findChild<QLabel *>(u"resultLabel"_qs)->text().contains(u"相差太大"_qs));
}

void TestPaperDialogs::calibrationPagePrints()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"calibration.pdf"_qs);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    CalibrationPagePrinter::print(printer);
    // The file only needs to be non-trivial here; the text checks below run only where pdftotext
    // is installed.
    QVERIFY(QFile(pdf).size() > 1000);
    // To look at the page: PIAOJU_KEEP_CALIBRATION_PAGE=/some/file.pdf
    const QString keep = qEnvironmentVariable("PIAOJU_KEEP_CALIBRATION_PAGE");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QVERIFY(QFile::copy(pdf, keep));
    }
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess text;
    text.start(u"pdftotext"_qs, {u"-enc"_qs, u"UTF-8"_qs, pdf, u"-"_qs});
    QVERIFY(text.waitForFinished());
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(content.contains(u"打印机校准页"_qs), qPrintable(content));
    // The page must print the mark coordinates in millimetres, as "D (190, 277)", for the operator
    // to measure against.
    QVERIFY(content.contains(u"D (190, 277)"_qs));
}

namespace {

// A blank white PNG of the given size, enough for tests that place a scan by marks and need no
// content to register.
QByteArray scan(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void TestPaperDialogs::backgroundDialogPlacesScan()
{
    BackgroundDialog dialog(PageBackground{});
    // At 150 dpi, 20 mm is 118.1 px and 190 x 277 mm is about 1122 x 1636 px. Marks on those
    // points give a page 1240 / 150 x 25.4, about 210 mm wide, with its top-left corner at 0, 0.
    dialog.setImageData(scan(QSize(1240, 1754))); // A4 at 150 dpi
    dialog.setMark(0, QPointF(118.1, 118.1), QPointF(20, 20));
    dialog.setMark(1, QPointF(1122, 1636.1), QPointF(190, 277));
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY2(ok->isEnabled(), qPrintable(dialog.message()));
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const PageBackground background = dialog.background();
    QVERIFY(!background.isEmpty());
    QVERIFY2(qAbs(background.placement.width() - 210) < 0.1, qPrintable(QString::number(background.placement.width())));
    QVERIFY(qAbs(background.placement.left()) < 0.1);
    QVERIFY(qAbs(background.placement.top()) < 0.1);
}

void TestPaperDialogs::backgroundDialogExplainsSameMarks()
{
    BackgroundDialog dialog(PageBackground{});
    dialog.setImageData(scan(QSize(400, 600)));
    // Both marks are on the same pixel, so no scale can come from them; the dialog explains this
    // and keeps OK disabled.
    dialog.setMark(0, QPointF(50, 50), QPointF(20, 20));
    dialog.setMark(1, QPointF(50, 50), QPointF(190, 277));
    QVERIFY(dialog.message().contains(u"同一个位置"_qs));
    QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
}

void TestPaperDialogs::backgroundDialogRegistersByItself()
{
    const SyntheticScan::Form form = SyntheticScan::receiptForm(QSizeF(241, 93));
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, 300, 1.0, true, "jpg");
    // Given the paper size, the dialog's hint asks for a dark paper behind the sheet, so its edges
    // show in the scan; this test's scan registers without any marks.
    BackgroundDialog dialog(PageBackground{}, form.paper);
    QVERIFY(dialog.findChild<QLabel *>(u"hintLabel"_qs)->text().contains(u"深色的纸"_qs));
    dialog.setImageData(scan.file);
    QVERIFY2(dialog.message().contains(u"已自动定位"_qs), qPrintable(dialog.message()));
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    // The view shows the rules found over the scan for the operator to check. To look at it:
    // PIAOJU_KEEP_BACKGROUND_DIALOG=/some/file.png (and file-zoom.png: a box corner at 800 %)
    const QString keep = qEnvironmentVariable("PIAOJU_KEEP_BACKGROUND_DIALOG");
    if (!keep.isEmpty()) {
        dialog.resize(900, 560);
        dialog.show();
        QVERIFY(dialog.grab().save(keep));
        auto *view = dialog.findChild<ScanView *>();
        const QPointF corner = view->toWidget(scan.pageToPixel.map(form.boxes[0].topLeft()));
        view->zoomAt(8, corner);
        QVERIFY(dialog.grab().save(QString(keep).replace(u".png"_qs, u"-zoom.png"_qs)));
        view->fitToView();
    }
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const PageBackground background = dialog.background();
    // The registered rotation must come out within 0.02 of -1.0.
    QCOMPARE_LT(qAbs(background.rotation + 1.0), 0.02);
    QVERIFY(background.rules.size() >= 4 * form.boxes.size());
    const QImage stored = QImage::fromData(background.imageData);
    // Registration is checked on the image as stored, not the file given to the dialog: each box's
    // bottom-right corner goes from page to scan pixel with the true transform and back with the
    // stored placement, and must land within 0.1 mm.
    const QTransform toPage = ScanRegistration::pixelToPage(background, stored.size());
    for (const QRectF &box : form.boxes) {
        const double error = QLineF(toPage.map(scan.pageToPixel.map(box.bottomRight())),
                                    box.bottomRight()).length();
        QVERIFY2(error <= 0.1, qPrintable(QString::number(error)));
    }
}

void TestPaperDialogs::backgroundDialogSaysWhyImageIsUnreadable()
{
    BackgroundDialog dialog(PageBackground{}, QSizeF(241, 93));
    try {
        // Data that is no image must throw an Error saying the picture cannot be read, instead of
        // being taken as a scan.
        dialog.setImageData("PK\x03\x04 a zip file, not a scan");
        QFAIL("an archive was taken for an image");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(u"不是可以读取的图片"_qs), qPrintable(error.message()));
    }
    // After the failure there is still no usable scan, so OK stays disabled.
    QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
}

namespace {

// A 210 × 140 mm blue-printed form on the glass, as the dialog tests scan it.
FlatbedScan::Scan shopScan(const FlatbedScan::Sheet &sheet, const QColor &lid)
{
    // One fixed setup for both dialog tests, so they differ only in the lid colour: dark in the
    // test that finds the sheet's edges, near white in the one where they cannot be found.
    FlatbedScan::Setup setup;
    setup.dpi = 150;
    setup.at = QPointF(108, 100);
    setup.degrees = 0.7;
    setup.lid = lid;
    return FlatbedScan::scan(sheet, setup);
}

// Saves the dialog as a picture when PIAOJU_KEEP_DIALOG_PICTURES names a folder.
void keepPicture(QDialog &dialog, const QString &name)
{
    // Nothing is shown or saved unless the variable is set, so normal runs open no windows here.
    const QString folder = qEnvironmentVariable("PIAOJU_KEEP_DIALOG_PICTURES");
    if (folder.isEmpty())
        return;
    dialog.resize(960, 720);
    dialog.show();
    QVERIFY(dialog.grab().save(folder + u'/' + name));
}

} // namespace

void TestPaperDialogs::backgroundDialogDrawsPaperAndFieldsWherePlaced()
{
    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(210, 140));
    const FlatbedScan::Scan scan = shopScan(sheet, QColor(60, 60, 64));
    BackgroundDialog dialog(PageBackground{}, sheet.paper);
    const QList<QRectF> fields{QRectF(30, 14, 90, 6), QRectF(8, 41, 70, 7.5)};
    // Fields are set before the image, so the overlay built during registration already holds
    // them.
    dialog.setFields(fields);
    dialog.setImageData(scan.file);
    QVERIFY2(dialog.message().contains(u"按纸张的四条边"_qs), qPrintable(dialog.message()));
    QVERIFY(dialog.message().contains(u"轮廓"_qs));
    auto *view = dialog.findChild<ScanView *>();
    // The outline lies on the sheet's corners in the scan, the fields on their places: what the
    // operator compares with the print.
    const ScanView::Overlay &overlay = view->overlay();
    // The outline is stored as a closed polygon: four corners plus the first one again.
    QCOMPARE(overlay.paper.size(), 5); // closed
    const QPolygonF corners = scan.pageToPixel.map(QPolygonF(QRectF(QPointF(0, 0), sheet.paper)));
    for (int i = 0; i < 4; ++i)
        QCOMPARE_LT(QLineF(overlay.paper[i], corners[i]).length(), 0.1 * 150 / 25.4);
    QCOMPARE(overlay.fields.size(), fields.size());
    // Only the second field's top-left corner is checked, within one scan pixel of where the true
    // transform puts it.
    QCOMPARE_LT(QLineF(overlay.fields[1][0], scan.pageToPixel.map(fields[1].topLeft())).length(), 1.0);
    QVERIFY(overlay.rules.size() >= sheet.rules.size() / 2);
    // Blue print: the overlay is drawn far from blue.
    const int hue = view->overlayColour().hsvHue();
    // The sheet is printed in blue, hue about 220; the overlay's hue must lie between 120 and 240
    // degrees away from it. For example hue 40 is 180 away and passes.
    QVERIFY2(qAbs(hue - 220) > 120 && qAbs(hue - 220) < 240, qPrintable(QString::number(hue)));
    keepPicture(dialog, u"background-dialog-registered.png"_qs);
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
}

void TestPaperDialogs::backgroundDialogShowsRefusalThenTakesMarks()
{
    // A white lid: no sheet edge, the scan larger than the sheet. Refused in the dialog, with
    // nothing drawn as if placed; two marks then place it.
    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(210, 140));
    const FlatbedScan::Scan scan = shopScan(sheet, QColor(250, 250, 248));
    BackgroundDialog dialog(PageBackground{}, sheet.paper);
    dialog.setFields({QRectF(30, 14, 90, 6)});
    dialog.setImageData(scan.file);
    QVERIFY2(dialog.message().contains(u"看不到纸张的边缘"_qs), qPrintable(dialog.message()));
    QVERIFY(dialog.message().contains(u"参考点"_qs));
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    // A refused scan draws no paper outline, so nothing on screen suggests a placement that was
    // never found.
    QVERIFY(dialog.findChild<ScanView *>()->overlay().paper.isEmpty());
    keepPicture(dialog, u"background-dialog-refused.png"_qs);

    // The marks are the start of the first rule and the end of the last, taken to their true scan
    // pixels, so they lie far apart on the sheet.
    const QPointF a = sheet.rules.first().line.p1(), b = sheet.rules.last().line.p2();
    dialog.setMark(0, scan.pageToPixel.map(a), a);
    dialog.setMark(1, scan.pageToPixel.map(b), b);
    QVERIFY2(ok->isEnabled(), qPrintable(dialog.message()));
    QVERIFY(dialog.message().contains(u"按两个参考点"_qs));
    ok->click();
    const PageBackground background = dialog.background();
    // The placement is checked on the stored image size, as in backgroundDialogRegistersByItself.
    const QTransform toPage = ScanRegistration::pixelToPage(background, QImage::fromData(background.imageData).size());
    // The mark placement must meet the same tolerance as automatic registration, measured at the
    // sheet's corners.
    QCOMPARE_LE(FlatbedScan::cornerError(sheet, scan, toPage), ScanRegistration::Tolerance);
}

void TestPaperDialogs::scanViewZoomsAroundPointer()
{
    ScanView view;
    view.resize(400, 300);
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A 2000 x 1500 image in a 400 x 300 view starts at the fit zoom, the whole scan visible.
    view.setImage(image);
    QCOMPARE_LT(qAbs(view.zoom() - view.fitZoom()), 1e-12);

    // The wheel zooms around the pointer: the scan point under it stays under it.
    const QPointF pointer(123, 87);
    const QPointF under = view.toImage(pointer);
    // Thirty wheel steps of 120 each zoom in until the zoom is clamped; the point under the
    // pointer is checked only while below MaxZoom, since steps at the clamp change nothing.
    for (int step = 0; step < 30; ++step) {
        QWheelEvent wheel(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        if (view.zoom() < ScanView::MaxZoom)
            QCOMPARE_LT(QLineF(view.toImage(pointer), under).length(), 1e-9);
    }
    QCOMPARE(view.zoom(), ScanView::MaxZoom); // 1600 %

    // A click lands on the scan to a sixteenth of a pixel.
    QList<QPointF> clicks;
    connect(&view, &ScanView::clicked, &view, [&](const QPointF &p) { clicks.append(p); });
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE_LT(QLineF(view.toWidget(clicks[0]), QPointF(200, 150)).length(), 1e-9);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(201, 150));
    // At MaxZoom of 16, one widget pixel spans 1/16 of a scan pixel, so clicks one pixel apart
    // report scan points 0.0625 apart.
    QCOMPARE_LT(qAbs(clicks[1].x() - clicks[0].x() - 1.0 / 16), 1e-9);

    // Zoom 0 is taken as the fit zoom, not as a literal factor.
    view.zoomAt(0, pointer); // back to the whole scan
    QCOMPARE_LT(qAbs(view.zoom() - view.fitZoom()), 1e-12);
}

void TestPaperDialogs::overflowWarningListsEachText()
{
    QVERIFY(OverflowWarning::create({}, nullptr) == nullptr);
    // An empty list makes no box, and confirmPrinting then returns true without asking.
    QVERIFY(OverflowWarning::confirmPrinting({}, nullptr)); // nothing to warn of: no box
    const QList<Overflow> overflows{{0, 5, u"Memo5"_qs, u"北京泓穆科技有限公司第一分公司驻上海市办事处"_qs},
                                    {1, 9, u"Memo9"_qs, u"很长的地址"_qs}};
    std::unique_ptr<QMessageBox> box(OverflowWarning::create(overflows, nullptr));
    QVERIFY(box);
    const QString text = box->informativeText();
    // Page indexes start at 0 in the data and at 1 in the text, so page 0 shows as 第 1 页 and page
    // 1 as 第 2 页.
    QVERIFY2(text.contains(u"第 1 页，Memo5"_qs), qPrintable(text));
    QVERIFY(text.contains(u"第 2 页，Memo9：“很长的地址”"_qs));
    QVERIFY(box->findChild<QPushButton *>(u"continueButton"_qs));
    // Cancel is the default button, so pressing Return in the warning does not print.
    QCOMPARE(box->defaultButton(), box->findChild<QPushButton *>(u"cancelButton"_qs));
}

QTEST_MAIN(TestPaperDialogs)
#include "tst_paperdialogs.moc"

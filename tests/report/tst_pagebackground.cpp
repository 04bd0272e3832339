/*
 * Tests the scanned page background: placing a scan on the page from two registration marks,
 * saving it with a template, and drawing it only where asked. BackgroundRegistration::placement
 * turns two marks, each a scan pixel paired with its position in millimetres, into a rectangle on
 * the page, and toPage maps scan pixels back through that rectangle; unusable mark pairs throw
 * Error. TemplateWriter and TemplateReader must round-trip the background with its placement,
 * rotation and rules, and the shrink flag, byte for byte. The rendering cases paint one prepared
 * receipt page onto white images, into PDFs and through ReportExport, and they detect the
 * background by red pixels or by an image object in the PDF.
 */
#include "memorydataset.h"

#include "form/scan/backgroundregistration.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include "core/error.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

class TestPageBackground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registrationPlacesMarks_data();
    void registrationPlacesMarks();
    void registrationRefusesDegenerateMarks_data();
    void registrationRefusesDegenerateMarks();
    void fileKeepsBackgroundAndShrink();
    void templatesWithoutThemKeepTheirBytes();
    void fileKeepsRotationAndRules();
    void badRulesAreRefused();
    void backgroundOnlyOnScreen();
};

namespace {

// A solid pure-red scan: red pixels in a render can only come from it.
QByteArray redScan()
{
    QImage image(200, 280, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

Report receiptWithBackground()
{
    Report report = defaultReceiptTemplate();
    // The scan is placed over the whole A4 page from the origin, with rotation 0 and the fourth
    // member left empty.
    report.page(0).background = {redScan(), QRectF(0, 0, 210, 297), 0, {}};
    return report;
}

// Lays the report out against the two-row sample dataset with the C locale, so the rendered text
// does not depend on the machine.
PreparedReport prepared(const Report &report)
{
    MemoryDataset dataset = receiptDataset(2);
    LayoutEngine engine(report);
    engine.addDataset(&dataset);
    engine.setLocale(QLocale::c());
    return engine.prepare();
}

// Samples every fourth pixel in each direction, so a 420 × 594 image gives at most 105 × 149 =
// 15645 samples. Near-pure red counts, not only exact 255, 0, 0.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++count;
        }
    }
    return count;
}

// Returns false when the file cannot be opened, so a missing PDF reads as having no image.
bool pdfHasImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Object dictionaries stay uncompressed in Qt's PDFs; only the streams are deflated.
    return file.readAll().contains("/Subtype /Image");
}

} // namespace

void TestPageBackground::registrationPlacesMarks_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPointF>("pixel1");
    QTest::addColumn<QPointF>("mm1");
    QTest::addColumn<QPointF>("pixel2");
    QTest::addColumn<QPointF>("mm2");

    // A4 at 150 dpi with the paper 3 mm into the scan.
    QTest::newRow("diagonal marks") << QSize(1276, 1772) << QPointF(135.83, 135.83)
                                    << QPointF(20, 20) << QPointF(1139.7, 1653.5)
                                    << QPointF(193, 277);
    // The horizontal scale is 2200 pixels over 186.2 mm, about 11.82 per millimetre, and the
    // vertical scale is 2900 over 246.3 mm, about 11.77, so the two axes scale differently.
    QTest::newRow("scanner resolutions differ") << QSize(2480, 3300) << QPointF(100, 200)
                                                << QPointF(10, 15) << QPointF(2300, 3100)
                                                << QPointF(196.2, 261.3);
    // The marks share a row, so only their horizontal distance gives a scale; placement must still
    // succeed and land both marks.
    QTest::newRow("marks on one line") << QSize(1000, 1400) << QPointF(100, 500)
                                       << QPointF(15, 80) << QPointF(900, 500)
                                       << QPointF(195, 80);
    QTest::newRow("marks on one column") << QSize(1000, 1400) << QPointF(400, 100)
                                         << QPointF(100, 20) << QPointF(400, 1300)
                                         << QPointF(100, 280);
}

// After mapping back through the placement, both marks must land within 0.1 mm of their given
// positions; on failure the message gives the distance.
void TestPageBackground::registrationPlacesMarks()
{
    QFETCH(QSize, image);
    QFETCH(QPointF, pixel1);
    QFETCH(QPointF, mm1);
    QFETCH(QPointF, pixel2);
    QFETCH(QPointF, mm2);
    const QRectF placement = BackgroundRegistration::placement(image, pixel1, mm1, pixel2, mm2);
    const QPointF landed1 = BackgroundRegistration::toPage(placement, image, pixel1);
    const QPointF landed2 = BackgroundRegistration::toPage(placement, image, pixel2);
    QVERIFY2(QLineF(landed1, mm1).length() < 0.1, qPrintable(QString::number(QLineF(landed1, mm1).length())));
    QVERIFY2(QLineF(landed2, mm2).length() < 0.1, qPrintable(QString::number(QLineF(landed2, mm2).length())));
}

// The first mark stays fixed, and each row gives a second mark that placement must refuse,
// together with text the error message must contain.
void TestPageBackground::registrationRefusesDegenerateMarks_data()
{
    QTest::addColumn<QPointF>("pixel2");
    QTest::addColumn<QPointF>("mm2");
    QTest::addColumn<QString>("mentions");
    // The first mark: pixel (100, 100) at (20, 20) mm.
    QTest::newRow("same pixel") << QPointF(100.2, 100) << QPointF(190, 277) << u"图片上是同一个位置"_qs;
    QTest::newRow("same position") << QPointF(900, 1300) << QPointF(20, 20) << u"实际位置相同"_qs;
    // The second mark clicked up and left of the first but typed down and right of it.
    QTest::newRow("mirrored") << QPointF(20, 30) << QPointF(190, 277) << u"相反"_qs;
}

void TestPageBackground::registrationRefusesDegenerateMarks()
{
    QFETCH(QPointF, pixel2);
    QFETCH(QPointF, mm2);
    QFETCH(QString, mentions);
    // Any exception other than Error escapes and fails the test; an Error passes only when its
    // message contains the row's text.
    try {
        BackgroundRegistration::placement(QSize(1000, 1400), QPointF(100, 100), QPointF(20, 20),
                                          pixel2, mm2);
        QFAIL("no error");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(mentions), qPrintable(error.message()));
    }
}

void TestPageBackground::fileKeepsBackgroundAndShrink()
{
    Report report = receiptWithBackground();
    // Negative and fractional values check that the writer keeps them exactly.
    report.page(0).background.placement = QRectF(-2.5, 1.25, 212, 300.5);
    report.page(0).bands[0].objects[0].style.shrinkToFit = true;
    const QByteArray written = TemplateWriter::toByteArray(report);
    // Attribute order and number formatting are fixed, so the check compares exact text.
    QVERIFY(written.contains("<background left=\"-2.5\" top=\"1.25\" width=\"212\" height=\"300.5\">"));
    QVERIFY(written.contains("shrink=\"true\""));
    const Report read = TemplateReader::read(written);
    QCOMPARE(read.page(0).background, report.page(0).background);
    QVERIFY(read.page(0).bands[0].objects[0].style.shrinkToFit);
    // After reading, the whole report compares equal, and writing it again gives the same bytes,
    // so saving an unchanged template leaves the file unchanged.
    QVERIFY(read == report);
    QCOMPARE(TemplateWriter::toByteArray(read), written);
}

void TestPageBackground::templatesWithoutThemKeepTheirBytes()
{
    // A template that uses neither writes neither, so existing files stay byte for byte.
    const QByteArray written = TemplateWriter::toByteArray(defaultReceiptTemplate());
    QVERIFY(!written.contains("background"));
    QVERIFY(!written.contains("shrink"));
    // A background whose content is @@@ makes the reader throw instead of dropping the background.
    QVERIFY_THROWS_EXCEPTION(Error, TemplateReader::read(
        QByteArray("<report version=\"1\"><page><background>@@@</background></page></report>")));
}

void TestPageBackground::fileKeepsRotationAndRules()
{
    Report report = receiptWithBackground();
    PageBackground &background = report.page(0).background;
    background.rotation = -1.25;
    background.rules = {{Qt::Horizontal, 30.125, 10, 231}, {Qt::Vertical, 10.5, 26, 66.25}};
    const QByteArray written = TemplateWriter::toByteArray(report);
    QVERIFY(written.contains("rotation=\"-1.25\""));
    // Rules are written as one attribute, each as a direction letter followed by its three
    // numbers, joined by "; " in the order given.
    QVERIFY(written.contains("rules=\"h 30.125 10 231; v 10.5 26 66.25\""));
    // Writing rotation and rules keeps the file at version 1.
    QVERIFY(written.contains("<report version=\"1\""));
    const Report read = TemplateReader::read(written);
    QCOMPARE(read.page(0).background, background);
    QCOMPARE(TemplateWriter::toByteArray(read), written);

    // A background written before rotation and rules existed reads as unturned, without rules.
    const Report older = TemplateReader::read(QByteArray(
        "<report version=\"1\"><page><background left=\"1\" top=\"2\" width=\"3\" height=\"4\">"
        "QUJD</background></page></report>"));
    // Without those attributes the rotation reads as 0 and the rules as empty, while the element
    // text still gives the image bytes.
    QCOMPARE(older.page(0).background.rotation, 0.0);
    QVERIFY(older.page(0).background.rules.isEmpty());
    QCOMPARE(older.page(0).background.imageData, QByteArray("ABC"));

    // A background without an image (as another program may write it) is no background, so the
    // template reads the same after a save.
    const Report imageless = TemplateReader::read(QByteArray(
        "<report version=\"1\"><page><background left=\"-1.5\" top=\"2\" rules=\"h 1 2 3\"/>"
        "</page></report>"));
    // With no element text the background reads as empty, even though it has placement and rules
    // attributes.
    QVERIFY(imageless.page(0).background.isEmpty());
    QVERIFY(TemplateReader::read(TemplateWriter::toByteArray(imageless)) == imageless);
}

void TestPageBackground::badRulesAreRefused()
{
    // Each rules string must be refused: an unknown direction letter, too few numbers, a nan, too
    // many numbers, and a position of 1e9.
    for (const char *rules : {"x 1 2 3", "h 1 2", "h 1 2 nan", "h 1 2 3 4", "h 1e9 2 3"}) {
        const QByteArray file = QByteArray("<report version=\"1\"><page><background rules=\"") + rules
            + "\">QUJD</background></page></report>";
        QVERIFY_THROWS_EXCEPTION(Error, TemplateReader::read(file));
    }
    // A rotation that is not a number is refused as well.
    QVERIFY_THROWS_EXCEPTION(Error, TemplateReader::read(QByteArray(
        "<report version=\"1\"><page><background rotation=\"abc\">QUJD</background></page></report>")));
}

void TestPageBackground::backgroundOnlyOnScreen()
{
    const PreparedReport report = prepared(receiptWithBackground());
    // The two-row receipt lays out on one page, which carries the scan as its background image.
    QCOMPARE(report.pages.size(), 1);
    QVERIFY(!report.pages.first().background.isNull());
    QTemporaryDir dir;

    // The screen draws it when asked (the control that makes the other checks mean something).
    QImage screen(420, 594, QImage::Format_RGB32);
    // 50.8 dpi is 50.8 / 0.0254 = 2000 dots per metre, so 420 × 594 pixels is exactly 210 × 297
    // mm, one A4 page.
    screen.setDotsPerMeterX(qRound(50.8 / 0.0254));
    screen.setDotsPerMeterY(qRound(50.8 / 0.0254));
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        // The third argument asks for the background; the printer case below leaves it out.
        PagePainter::paintPage(report.pages.first(), painter, true);
    }
    QVERIFY(redPixels(screen) > 1000);
    const QString withImage = dir.filePath(u"control.pdf"_qs);
    {
        QPdfWriter writer(withImage);
        QPainter painter(&writer);
        PagePainter::paintPage(report.pages.first(), painter, true);
    }
    // A PDF painted with the background holds an image object, which shows that pdfHasImage can
    // find one.
    QVERIFY(pdfHasImage(withImage));

    // The exports and the printer never do.
    const QStringList pngs = ReportExport::toPng(report, dir.filePath(u"page.png"_qs), 50);
    // The returned list holds the written file names, and the first page must have no red at all.
    QCOMPARE(redPixels(QImage(pngs.first())), 0);
    const QString exported = dir.filePath(u"export.pdf"_qs);
    ReportExport::toPdf(report, exported);
    QVERIFY(!pdfHasImage(exported));
    const QString printed = dir.filePath(u"printed.pdf"_qs);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        // With a full-page printer, painting starts at the paper's corner rather than at the
        // printable area.
        printer.setFullPage(true);
        QPainter painter(&printer);
        PagePainter::paintPage(report.pages.first(), painter);
    }
    QVERIFY(QFile::exists(printed));
    QVERIFY(!pdfHasImage(printed));

    // The design page shows it only when asked as well.
    QImage design(420, 594, QImage::Format_RGB32);
    design.setDotsPerMeterX(qRound(50.8 / 0.0254));
    design.setDotsPerMeterY(qRound(50.8 / 0.0254));
    design.fill(Qt::white);
    {
        QPainter painter(&design);
        // Without the extra arguments the design page leaves the scan out; the same image is then
        // painted again with both set to true, and the scan must appear.
        PagePainter::paintDesignPage(receiptWithBackground().page(0), painter);
    }
    QCOMPARE(redPixels(design), 0);
    {
        QPainter painter(&design);
        PagePainter::paintDesignPage(receiptWithBackground().page(0), painter, true, true);
    }
    QVERIFY(redPixels(design) > 1000);
}

QTEST_MAIN(TestPageBackground)
#include "tst_pagebackground.moc"

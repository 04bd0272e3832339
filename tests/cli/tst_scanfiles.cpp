/*
 * Tests that piaoju-cli background places scans written by outside tools (a TIFF, a copier PDF, a
 * sideways phone JPEG) and refuses broken files with a readable cause. initTestCase draws a
 * synthetic receipt scan and saves it as PNG, PPM and a cropped PNG in m_dir; every data row then
 * runs shell commands in that folder to turn those files into its input, so the rows depend on
 * initTestCase having run. Placed rows check the returned pixel-to-page matrix against where the
 * form's box corners were drawn; refused rows check exit code 1, the cause in stderr and that no
 * output template appears.
 */
#include "clirun.h"
#include "fixturetools.h"
#include "syntheticscan.h"

#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

// piaoju-cli background on scans as other programs save them: a TIFF from libtiff's tools, a PDF
// as a copier sends it (tiff2pdf), a phone photo stored sideways with its EXIF orientation
// (exiftool), and the broken files a shop meets.
class TestScanFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void placesScansSavedByOtherPrograms_data();
    void placesScansSavedByOtherPrograms();
    void refusesNamingTheFileAndCause_data();
    void refusesNamingTheFileAndCause();

private:
    QString writeTemplate(const QSizeF &paper);

    // Holds the fixture scans, every row's converted files, the template and the outputs; all rows
    // share it.
    QTemporaryDir m_dir;
};

namespace {

// Dpi and Paper must be the same in initTestCase and placesScansSavedByOtherPrograms, because the
// second drawing is the reference for where the first one put each box.
constexpr double Dpi = 200;
const QSizeF Paper(241, 93);

} // namespace

// Always writes to form.fr3, so each call replaces the previous row's template.
QString TestScanFiles::writeTemplate(const QSizeF &paper)
{
    Report report = defaultReceiptTemplate();
    Page &page = report.page(0);
    page.paperSize = paper;
    page.orientation = Page::Orientation::Portrait;
    const QString path = m_dir.filePath(QStringLiteral("form.fr3"));
    saveTemplate(report, path);
    return path;
}

void TestScanFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Debian imagemagick, libtiff-tools and libimage-exiftool-perl (scripts/packages.txt).
    const QString missing =
        FixtureTools::missing({u"convert"_qs, u"ppm2tiff"_qs, u"tiff2pdf"_qs, u"exiftool"_qs});
    if (!missing.isEmpty())
        QSKIP(qPrintable(u"needs %1 to write the test files"_qs.arg(missing)));
    // A 241 × 93 mm form scanned at 200 dpi with the lid open, turned 1° on the glass.
    const SyntheticScan::Scan scan =
        SyntheticScan::draw(SyntheticScan::receiptForm(Paper), Dpi, 1, true, "png");
    QFile png(m_dir.filePath(u"scan.png"_qs));
    QVERIFY(png.open(QIODevice::WriteOnly) && png.write(scan.file) == scan.file.size());
    png.close();
    // ppm2tiff in the TIFF and PDF rows reads this PPM copy, not the PNG.
    QVERIFY(QImage::fromData(scan.file).save(m_dir.filePath(u"scan.ppm"_qs)));
    // The same form cropped to the sheet, which needs the resolution the file states.
    const SyntheticScan::Scan cropped =
        SyntheticScan::draw(SyntheticScan::receiptForm(Paper), Dpi, 1, false, "png");
    QFile croppedPng(m_dir.filePath(u"cropped.png"_qs));
    QVERIFY(croppedPng.open(QIODevice::WriteOnly)
            && croppedPng.write(cropped.file) == cropped.file.size());
}

void TestScanFiles::placesScansSavedByOtherPrograms_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("file");
    // For example the PDF row is read at 300 dpi from a 200 dpi scan, so 300 / 200 = 1.5.
    QTest::addColumn<double>("scale"); // pixels read per pixel drawn
    QTest::addColumn<QString>("note");
    QTest::newRow("TIFF LZW") << QStringList{u"ppm2tiff -c lzw -R 200 scan.ppm scan.tif"_qs}
                              << "scan.tif" << 1.0 << "";
    // The PDF page is the scanned area: read at 300 dpi, 1.5 pixels for each one scanned.
    QTest::newRow("PDF from a copier (tiff2pdf, JPEG)")
        << QStringList{u"ppm2tiff -c none -R 200 scan.ppm pdf.tif"_qs,
                       u"tiff2pdf -j -q 92 -o scan.pdf pdf.tif"_qs}
        << "scan.pdf" << 1.5 << "PDF 扫描件按页面大小";
    QTest::newRow("phone photo stored sideways, EXIF orientation 6")
        << QStringList{u"convert scan.png -rotate -90 -quality 95 photo.jpg"_qs,
                       u"exiftool -q -n -Orientation=6 -overwrite_original photo.jpg"_qs}
        << "photo.jpg" << 1.0 << "EXIF";
}

void TestScanFiles::placesScansSavedByOtherPrograms()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, file);
    QFETCH(double, scale);
    QFETCH(QString, note);
    QVERIFY(FixtureTools::run(m_dir.path(), commands));
    const SyntheticScan::Form form = SyntheticScan::receiptForm(Paper);
    // Drawn again with the same arguments as scan.png, so pageToPixel tells where each corner sits
    // in the pixels the files were made from.
    const SyntheticScan::Scan drawn = SyntheticScan::draw(form, Dpi, 1, true, "png");
    const QString templatePath = writeTemplate(Paper);
    const Run run = cli({u"background"_qs, templatePath, m_dir.filePath(file), u"--out"_qs,
                         m_dir.filePath(u"out.fr3"_qs)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The TIFF row's note is empty and always matches; the PDF and EXIF rows must say how the file
    // was read.
    QVERIFY2(run.err.contains(note), qPrintable(run.err));
    // Six numbers of an affine map: page x = m0·x + m1·y + m2 and page y = m3·x + m4·y + m5, in
    // mm. Unrotated at 200 dpi, m0 would be 25.4 / 200 = 0.127, so pixel 200 lands at 25.4 mm.
    const QJsonArray m = QJsonDocument::fromJson(run.out).object().value(u"pixelToPage"_qs).toArray();
    QCOMPARE(m.size(), 6);
    const auto toPage = [&](QPointF p) {
        return QPointF(m[0].toDouble() * p.x() + m[1].toDouble() * p.y() + m[2].toDouble(),
                       m[3].toDouble() * p.x() + m[4].toDouble() * p.y() + m[5].toDouble());
    };
    for (const QRectF &box : form.boxes)
        for (const QPointF &corner : {box.topLeft(), box.bottomRight()}) {
            // mm to drawn pixel, times scale to the pixel actually read, back to mm through the
            // command's map; the round trip must come within 0.1 mm.
            const double error = QLineF(toPage(drawn.pageToPixel.map(corner) * scale), corner).length();
            QVERIFY2(error <= 0.1, qPrintable(u"%1 mm off"_qs.arg(error)));
        }
    Report written;
    loadTemplate(written, m_dir.filePath(u"out.fr3"_qs));
    // The placed template must carry the scan as a background image that decodes.
    QVERIFY(!QImage::fromData(written.page(0).background.imageData).isNull());
}

void TestScanFiles::refusesNamingTheFileAndCause_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cause");
    QTest::newRow("JPEG cut short")
        << QStringList{u"convert scan.png -quality 90 cut.jpg"_qs,
                       u"head -c $(( $(stat -c %s cut.jpg) * 3 / 5 )) cut.jpg > short.jpg"_qs}
        << "short.jpg" << "不完整";
    QTest::newRow("PNG cut short")
        << QStringList{u"head -c $(( $(stat -c %s scan.png) * 3 / 5 )) scan.png > short.png"_qs}
        << "short.png" << "不完整";
    // 1 dot per metre reads as no resolution, so a cropped scan is refused for want of one
    // (not for "0 × 0 dpi").
    QTest::newRow("cropped PNG at 1 dot per metre")
        << QStringList{u"convert cropped.png -units PixelsPerCentimeter -density 0.01 dpm.png"_qs}
        << "dpm.png" << "没有记录分辨率";
}

void TestScanFiles::refusesNamingTheFileAndCause()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, file);
    QFETCH(QString, cause);
    QVERIFY(FixtureTools::run(m_dir.path(), commands));
    const QString templatePath = writeTemplate(Paper);
    const Run run = cli({u"background"_qs, templatePath, m_dir.filePath(file), u"--out"_qs,
                         m_dir.filePath(u"refused.fr3"_qs)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(cause), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"0 × 0 dpi"_qs), qPrintable(run.err));
    // Only the cut-short files must be named by path in the message.
    if (cause == u"不完整")
        QVERIFY2(run.err.contains(m_dir.filePath(file)), qPrintable(run.err));
    // A refusal must leave no output template behind.
    QVERIFY(!QFile::exists(m_dir.filePath(u"refused.fr3"_qs)));
}

QTEST_MAIN(TestScanFiles)
#include "tst_scanfiles.moc"

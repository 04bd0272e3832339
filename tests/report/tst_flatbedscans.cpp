/*
 * Feeds generated flatbed scans from flatbedscan.h to ScanRegistration and checks that each one is
 * either placed within the tolerance of its method or refused with a message that holds an
 * expected fragment. A case builds a sheet with FlatbedScan::shopForm, renders it with
 * FlatbedScan::scan under a Setup, and decodes the bytes with ScanImage. The scan's own
 * pageToPixel is the true placement, and FlatbedScan::cornerError measures the registration's
 * pixelToPage against it. Other tests place a scan by two reference marks, pass an explicit
 * quarter turn, rewrite the file through ImageMagick's convert, or check FormRuleFinder against
 * the known placement.
 */
#include "flatbedscan.h"

#include "core/error.h"
#include "form/scan/formrulefinder.h"
#include "form/scanregistration.h"
#include "report/scanimage.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

// Scans as shops make them, drawn by a generator of their own (flatbedscan.h): the sheet touching
// the glass's edges or cut off by it, a white lid, crops, a wrong resolution in the file, turned
// scans, a slanted photo, the wrong paper. Each is placed within the tolerance of its method or
// refused with a message that names the cause; none is placed wrong.
class TestFlatbedScans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesOrRefuses_data();
    void placesOrRefuses();
    void marksPlaceACropOfUnknownPlace();
    void scanOnItsSideIsTurnedWhenTold();
    void filesOfOtherPrograms_data();
    void filesOfOtherPrograms();
    void findsDashedDottedAndHairlineRules_data();
    void findsDashedDottedAndHairlineRules();
};

namespace {

// One registration attempt reduced to a method key, a message and an error, so refusals and
// placements are checked the same way.
struct Outcome
{
    QString method;  // empty: refused
    QString message; // the refusal, or the warnings
    // Stays -1 on refusal, because cornerError runs only after a successful registration; the
    // table row prints an empty column for any negative value.
    double error = -1;
};

// Registers a scan as piaoju-cli background does; with PIAOJU_SCAN_TABLE set it prints a row of
// the evidence table.
Outcome registerScan(const FlatbedScan::Sheet &sheet, const FlatbedScan::Scan &scan,
                     const QSizeF &templatePaper)
{
    // Any Error from decoding or registering lands in the catch and leaves method empty, and
    // callers read an empty method as a refusal.
    Outcome outcome;
    try {
        const QImage image = ScanImage::decode(scan.file);
        // The resolution comes from the file bytes, not from the Setup, so a wrong or missing
        // resolution in the file reaches registration as it would from a real scan.
        const ScanRegistration::Result result = ScanRegistration::registerScan(
            image, ScanImage::statedDpi(scan.file), templatePaper);
        outcome.method = ScanRegistration::methodKey(result.method);
        // Warnings are joined into one string so that a single contains() check finds a fragment
        // in any of them.
        outcome.message = result.warnings.join(u' ');
        outcome.error = FlatbedScan::cornerError(sheet, scan, result.pixelToPage);
    } catch (const Error &error) {
        outcome.message = error.message();
    }
    // Each row gives the data tag, the method or "refused", the error to three decimals and the
    // message.
    if (qEnvironmentVariableIsSet("PIAOJU_SCAN_TABLE"))
        qInfo("| %s | %s | %s | %s |", QTest::currentDataTag(),
              qPrintable(outcome.method.isEmpty() ? u"refused"_qs : outcome.method),
              outcome.error >= 0 ? qPrintable(QString::number(outcome.error, 'f', 3)) : "",
              qPrintable(outcome.message));
    return outcome;
}

} // namespace

void TestFlatbedScans::placesOrRefuses_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<FlatbedScan::Setup>("setup");
    QTest::addColumn<QSizeF>("templatePaper");
    // The method expected, or "refused"; then what the message must say.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("says");

    // The wide paper is 241 mm across, more than the 216 mm bed its rows name, so it can never lie
    // whole on the glass.
    const QSizeF form(210, 140), wide(241, 93);
    // Every row starts from 200 dpi with the sheet centred at (108, 110) and changes only what it
    // is about; each row's lambda takes the Setup by reference.
    const auto setup = [](auto change) {
        FlatbedScan::Setup s;
        s.dpi = 200;
        s.at = QPointF(108, 110);
        change(s);
        return s;
    };
    // Method keys as ScanRegistration::methodKey gives them; the second key covers a sheet with a
    // side missing, where the file's resolution supplies the scale.
    const QString edges = u"sheet-edges"_qs, someEdges = u"sheet-edges-and-resolution"_qs,
                  crop = u"crop-and-resolution"_qs, refused = u"refused"_qs;

    QTest::newRow("lid open, sheet on the glass, +0.8°")
        << form << setup([](auto &s) { s.degrees = 0.8; }) << form << edges << QString();
    QTest::newRow("black lid, 300 dpi JPEG, -1.5°")
        << form << setup([](auto &s) { s.degrees = -1.5; s.dpi = 300; s.lid = QColor(12, 12, 14); s.format = "jpg"; })
        << form << edges << QString();
    // A stated resolution of 0 means the file records none; the edges still place the sheet, and
    // the message must carry a warning.
    QTest::newRow("mid-grey lid, no resolution in the file")
        << form << setup([](auto &s) { s.lid = QColor(128, 126, 120); s.statedDpi = 0; }) << form << edges
        << u"长宽比"_qs;
    // Touching the glass's edge: that side does not show; the file's resolution stands in for it.
    QTest::newRow("touching the glass's top")
        << form << setup([](auto &s) { s.at = QPointF(100, 70); }) << form << someEdges << QString();
    // The centre lies as far above 297 as the top case lies below 0, so the bottom edge of the 140
    // mm sheet meets 297.
    QTest::newRow("touching the glass's bottom")
        << form << setup([](auto &s) { s.at = QPointF(100, 297 - 70); }) << form << someEdges << QString();
    // With its centre at x 105, the 210 mm sheet's left edge falls at 0.
    QTest::newRow("touching the glass's left, JPEG")
        << form << setup([](auto &s) { s.at = QPointF(105, 150); s.format = "jpg"; }) << form << someEdges
        << QString();
    // With the centre at (106.2, 71.5), the sheet's left edge lies at 1.2 and its top edge at 1.5,
    // so all four edges still show.
    QTest::newRow("1.2 × 1.5 mm from the bed's corner")
        << form << setup([](auto &s) { s.at = QPointF(105 + 1.2, 70 + 1.5); }) << form << edges << QString();
    // The centre at x 124.5 puts the left edge at 4 and the right edge at 245, past the bed, so
    // only the right side is lost.
    QTest::newRow("241 mm form on a 216 mm bed, cut off at the right")
        << wide << setup([](auto &s) { s.at = QPointF(4 + 120.5, 100); }) << wide << someEdges << QString();
    // Centred at x 108, the sheet runs from -12.5 to 228.5, so both sides are lost and only the
    // top and bottom edges remain.
    QTest::newRow("241 mm form cut off at both sides")
        << wide << setup([](auto &s) { s.at = QPointF(108, 100); }) << wide << refused << u"上下两条边"_qs;
    // A missing side needs the file's resolution, and this file records none, so nothing can
    // supply the scale.
    QTest::newRow("touching the top without a resolution in the file")
        << form << setup([](auto &s) { s.at = QPointF(100, 70); s.statedDpi = 0; }) << form << refused
        << u"没有记录分辨率"_qs;
    QTest::newRow("white lid: no sheet edge")
        << form << setup([](auto &s) { s.lid = QColor(249, 249, 246); }) << form << refused << u"看不到纸张的边缘"_qs;
    // The crop equals the sheet: centred at (108, 110), the sheet spans x 3 to 213 and y 40 to
    // 180.
    QTest::newRow("cropped to the sheet")
        << form << setup([](auto &s) { s.crop = QRectF(3, 40, 210, 140); }) << form << crop << QString();
    QTest::newRow("cropped to the sheet, 300 dpi JPEG, +0.6°")
        << form << setup([](auto &s) { s.crop = QRectF(3, 40, 210, 140); s.dpi = 300; s.degrees = 0.6; s.format = "jpg"; })
        << form << crop << QString();
    // The crop starts 5 mm left of and above the sheet, and a near-white lid hides the margin, so
    // the sheet's place in the picture cannot be told.
    QTest::newRow("crop not centred: 5 mm more at the left and top")
        << form << setup([](auto &s) { s.crop = QRectF(-2, 35, 215, 145); s.lid = QColor(250, 250, 248); })
        << form << refused << u"两个参考点"_qs;
    // The picture is drawn at 200 dpi, but the file states 72, so the size computed from the
    // stated value does not match the paper.
    QTest::newRow("crop whose JPEG says 72 dpi")
        << form << setup([](auto &s) { s.crop = QRectF(3, 40, 210, 140); s.statedDpi = 72; s.format = "jpg"; })
        << form << refused << u"72 dpi，按它算扫描的范围是"_qs;
    // quarterTurns counts 90° turns of the picture; here it is 2 plus a 0.5° slant.
    QTest::newRow("lid open, turned 180°")
        << form << setup([](auto &s) { s.quarterTurns = 2; s.degrees = 0.5; }) << form << edges << u"倒着"_qs;
    QTest::newRow("lid open, turned 90°")
        << form << setup([](auto &s) { s.quarterTurns = 1; }) << form << edges << u"90°"_qs;
    QTest::newRow("lid open, turned 270°")
        << form << setup([](auto &s) { s.quarterTurns = 3; s.degrees = -0.7; }) << form << edges << u"90°"_qs;
    QTest::newRow("crop turned 180°")
        << form << setup([](auto &s) { s.crop = QRectF(3, 40, 210, 140); s.quarterTurns = 2; }) << form << crop
        << u"倒着"_qs;
    // Keystone distortion is expected to be refused both when the sheet edges show and, in the
    // next row, when the picture is cropped.
    QTest::newRow("phone photo with keystone, sheet edges showing")
        << form << setup([](auto &s) { s.keystone = QPolygonF({QPointF(4, 2), QPointF(-4, 2), QPointF(0, 0), QPointF(0, 0)}); })
        << form << refused << u"透视"_qs;
    QTest::newRow("phone photo with keystone, cropped")
        << form << setup([](auto &s) {
               s.crop = QRectF(3, 40, 210, 140);
               s.keystone = QPolygonF({QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 0), QPointF(0, 0)});
           })
        << form << refused << u"透视"_qs;
    // The scan itself is correct, but the template paper is 8 mm taller, so the refusal must quote
    // both sizes and the 200 dpi it used.
    QTest::newRow("the right scan, the wrong paper (A5 chosen)")
        << form << setup([](auto &s) { s.lid = QColor(70, 70, 70); }) << QSizeF(210, 148) << refused
        << u"扫描中的纸张是 210 × 140 mm（按图片记录的 200 dpi 算），而模板的纸张是 210 × 148 mm"_qs;
    QTest::newRow("a crop, the wrong paper")
        << form << setup([](auto &s) { s.crop = QRectF(3, 40, 210, 140); }) << QSizeF(203, 140) << refused
        << u"210 × 140 mm，而模板的纸张是 203 × 140 mm"_qs;
}

// Refused rows need an empty method. Placed rows need the exact method key and an error within
// Tolerance for crops or EdgeTolerance otherwise. Every row then checks the message, and an empty
// fragment matches any message.
void TestFlatbedScans::placesOrRefuses()
{
    QFETCH(QSizeF, paper);
    QFETCH(FlatbedScan::Setup, setup);
    QFETCH(QSizeF, templatePaper);
    QFETCH(QString, expected);
    QFETCH(QString, says);

    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(paper);
    const FlatbedScan::Scan scan = FlatbedScan::scan(sheet, setup);
    const Outcome outcome = registerScan(sheet, scan, templatePaper);
    if (expected == u"refused") {
        // On failure, the report shows which method placed the scan and how far off it was.
        QVERIFY2(outcome.method.isEmpty(),
                 qPrintable(u"placed by %1 within %2 mm"_qs.arg(outcome.method).arg(outcome.error)));
    } else {
        QVERIFY2(!outcome.method.isEmpty(), qPrintable(outcome.message));
        QCOMPARE(outcome.method, expected);
        const double tolerance = expected == u"crop-and-resolution" ? ScanRegistration::Tolerance
                                                                     : ScanRegistration::EdgeTolerance;
        QVERIFY2(outcome.error <= tolerance, qPrintable(QString::number(outcome.error)));
    }
    QVERIFY2(outcome.message.contains(says), qPrintable(outcome.message));
}

// The same off-centre crop that is refused above, slanted 0.4°, is placed here by two marks. Each
// mark pairs a pixel position, taken from the true pageToPixel, with its page point.
void TestFlatbedScans::marksPlaceACropOfUnknownPlace()
{
    // The crop refused above, placed by two box corners the operator knows on the sheet.
    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(210, 140));
    FlatbedScan::Setup setup;
    setup.dpi = 200;
    setup.at = QPointF(108, 110);
    setup.degrees = 0.4;
    setup.crop = QRectF(-2, 35, 215, 145);
    const FlatbedScan::Scan scan = FlatbedScan::scan(sheet, setup);
    const QImage image = ScanImage::decode(scan.file);
    // The first rule's start and the last rule's end lie far apart on the sheet, which gives the
    // two marks a long baseline.
    const QPointF a = sheet.rules.first().line.p1(), b = sheet.rules.last().line.p2();
    const ScanRegistration::Result result = ScanRegistration::registerMarks(
        image, ScanImage::statedDpi(scan.file), {scan.pageToPixel.map(a), a},
        {scan.pageToPixel.map(b), b}, sheet.paper);
    QCOMPARE(result.method, ScanRegistration::Method::ReferenceMarks);
    QCOMPARE_LE(FlatbedScan::cornerError(sheet, scan, result.pixelToPage), ScanRegistration::Tolerance);

    // Marks whose distance disagrees with the file's resolution: a mark typed or clicked wrong.
    try {
        // Only b's page point moves 5 mm while its pixel stays, so the marks' distance disagrees
        // with the file's resolution and a Refusal must be thrown.
        ScanRegistration::registerMarks(image, ScanImage::statedDpi(scan.file),
                                        {scan.pageToPixel.map(a), a},
                                        {scan.pageToPixel.map(b), b + QPointF(5, 0)}, sheet.paper);
        QFAIL("marks 5 mm off were taken");
    } catch (const ScanRegistration::Refusal &refusal) {
        QVERIFY2(refusal.message().contains(u"参考点"_qs), qPrintable(refusal.message()));
    }
}

void TestFlatbedScans::scanOnItsSideIsTurnedWhenTold()
{
    // A form without captions (a title and a table only) scanned on its side: the print does not
    // tell which way, so it is refused until the operator turns it (向右转 90°, --turn).
    FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(210, 140));
    // With the captions removed, only the title and table remain to show which way is up.
    sheet.captions.clear();
    FlatbedScan::Setup setup;
    setup.dpi = 200;
    setup.at = QPointF(108, 150);
    setup.quarterTurns = 3;
    const FlatbedScan::Scan scan = FlatbedScan::scan(sheet, setup);
    const QImage image = ScanImage::decode(scan.file);
    const QPointF dpi = ScanImage::statedDpi(scan.file);
    try {
        ScanRegistration::registerScan(image, dpi, sheet.paper);
        QFAIL("placed a scan on its side without knowing which way");
    } catch (const ScanRegistration::Refusal &refusal) {
        QVERIFY2(refusal.message().contains(u"--turn"_qs), qPrintable(refusal.message()));
    }
    // The last argument, 3, matches setup.quarterTurns and tells the registration how the picture
    // is turned.
    const ScanRegistration::Result told = ScanRegistration::registerScan(image, dpi, sheet.paper, 3);
    QCOMPARE(told.method, ScanRegistration::Method::SheetEdges);
    QCOMPARE_LE(FlatbedScan::cornerError(sheet, scan, told.pixelToPage), ScanRegistration::EdgeTolerance);
}

void TestFlatbedScans::filesOfOtherPrograms_data()
{
    // The scan rewritten by ImageMagick: its own TIFF, JPEG and PNG writers, its own resolution
    // fields, its own turning.
    QTest::addColumn<FlatbedScan::Setup>("setup");
    QTest::addColumn<QStringList>("convert"); // options between input and output
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected"); // method, or "refused"
    QTest::addColumn<QString>("says");
    // Three setups: open lid with a slant, sheet touching the top edge, and a crop to the sheet;
    // each has its slant set to 0 where it is not needed.
    FlatbedScan::Setup lidOpen;
    lidOpen.dpi = 200;
    lidOpen.at = QPointF(108, 110);
    lidOpen.degrees = -0.6;
    FlatbedScan::Setup touching = lidOpen;
    touching.at = QPointF(100, 70);
    touching.degrees = 0;
    FlatbedScan::Setup crop = lidOpen;
    crop.crop = QRectF(3, 40, 210, 140);
    crop.degrees = 0;
    // These options make convert write 200 pixels per inch into the output's resolution fields.
    const QStringList dpi200{u"-units"_qs, u"PixelsPerInch"_qs, u"-density"_qs, u"200"_qs};
    QTest::newRow("TIFF, lid open") << lidOpen << dpi200 << u"tif"_qs << u"sheet-edges"_qs << QString();
    QTest::newRow("JPEG quality 60, touching the top")
        << touching << (dpi200 + QStringList{u"-quality"_qs, u"60"_qs}) << u"jpg"_qs
        << u"sheet-edges-and-resolution"_qs << QString();
    QTest::newRow("PNG, cropped to the sheet") << crop << dpi200 << u"png"_qs << u"crop-and-resolution"_qs << QString();
    QTest::newRow("JPEG, cropped, says 72 dpi")
        << crop << QStringList{u"-units"_qs, u"PixelsPerInch"_qs, u"-density"_qs, u"72"_qs} << u"jpg"_qs
        << u"refused"_qs << u"72 dpi"_qs;
    QTest::newRow("JPEG turned 180° by ImageMagick, lid open")
        << lidOpen << (dpi200 + QStringList{u"-rotate"_qs, u"180"_qs}) << u"jpg"_qs << u"sheet-edges"_qs
        << u"倒着"_qs;
}

void TestFlatbedScans::filesOfOtherPrograms()
{
    QFETCH(FlatbedScan::Setup, setup);
    QFETCH(QStringList, convert);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QFETCH(QString, says);
    // The test runs only if a program named convert exists and its -version output names
    // ImageMagick; otherwise it is skipped.
    const QString program = QStandardPaths::findExecutable(u"convert"_qs);
    QProcess version;
    if (!program.isEmpty()) {
        version.start(program, {u"-version"_qs});
        version.waitForFinished();
    }
    if (program.isEmpty() || !version.readAllStandardOutput().contains("ImageMagick"))
        QSKIP("ImageMagick's convert is not installed (Debian imagemagick)");
    // TIFF rows also need a Qt image plugin that reads TIFF.
    if (suffix == u"tif" && !QImageReader::supportedImageFormats().contains("tiff"))
        QSKIP("Qt reads no TIFF here (Debian qt6-image-formats-plugins)");

    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(210, 140));
    FlatbedScan::Scan scan = FlatbedScan::scan(sheet, setup);
    // The temporary directory and both files are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString in = dir.filePath(u"scan.png"_qs), out = dir.filePath(u"converted."_qs + suffix);
    {
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scan.file);
    }
    QProcess run;
    run.start(program, QStringList{in} + convert + QStringList{out});
    // Waits up to 60 seconds for the conversion to finish.
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QFile converted(out);
    QVERIFY(converted.open(QIODevice::ReadOnly));
    scan.file = converted.readAll();
    // After convert turns the picture 180°, the truth is composed with a half turn about the
    // picture's centre: pixel (x, y) goes to (w - x, h - y), so (0, 0) becomes (w, h). A half turn
    // keeps the size, so scan.image still gives w and h.
    if (convert.contains(u"-rotate"_qs)) // the truth turns with the picture
        scan.pageToPixel = scan.pageToPixel
            * QTransform(-1, 0, 0, -1, scan.image.width(), scan.image.height());
    const Outcome outcome = registerScan(sheet, scan, sheet.paper);
    if (expected == u"refused") {
        QVERIFY2(outcome.method.isEmpty(), qPrintable(outcome.method));
    } else {
        QCOMPARE(outcome.method, expected);
        QCOMPARE_LE(outcome.error, expected == u"crop-and-resolution" ? ScanRegistration::Tolerance
                                                                       : ScanRegistration::EdgeTolerance);
    }
    QVERIFY2(outcome.message.contains(says), qPrintable(outcome.message));
}

void TestFlatbedScans::findsDashedDottedAndHairlineRules_data()
{
    QTest::addColumn<int>("stroke");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QColor>("ink");
    QTest::newRow("dashed item rules, 300 dpi, red")
        << int(FlatbedScan::Stroke::Dashed) << 0.25 << 300.0 << QColor(190, 30, 40);
    QTest::newRow("dotted item rules, 200 dpi, blue")
        << int(FlatbedScan::Stroke::Dotted) << 0.25 << 200.0 << QColor(20, 60, 160);
    QTest::newRow("0.1 mm rules, 200 dpi, blue")
        << int(FlatbedScan::Stroke::Solid) << 0.1 << 200.0 << QColor(20, 60, 160);
    QTest::newRow("0.1 mm rules, 200 dpi, green JPEG")
        << int(FlatbedScan::Stroke::Solid) << 0.1 << 200.0 << QColor(30, 130, 60);
}

void TestFlatbedScans::findsDashedDottedAndHairlineRules()
{
    QFETCH(int, stroke);
    QFETCH(double, width);
    QFETCH(double, dpi);
    QFETCH(QColor, ink);
    FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(210, 140), 6, FlatbedScan::Stroke(stroke));
    sheet.width = width;
    sheet.ink = ink;
    FlatbedScan::Setup setup;
    setup.dpi = dpi;
    setup.at = QPointF(108, 110);
    setup.crop = QRectF(3, 40, 210, 140);
    // Only the green row is written as JPEG; the data tag selects it.
    setup.format = QTest::currentDataTag() == QByteArray("0.1 mm rules, 200 dpi, green JPEG") ? "jpg" : "png";
    const FlatbedScan::Scan scan = FlatbedScan::scan(sheet, setup);
    const QImage image = ScanImage::decode(scan.file);
    // The true placement: only the finding of rules is measured here.
    const QList<FormRule> found
        = FormRuleFinder::find(image, scan.pageToPixel.inverted(), sheet.paper).rules;
    // Each drawn rule needs one found rule of the same orientation, within 0.1 mm in position and
    // within 1 mm at both ends, so a rule found only in pieces counts as missed.
    int missed = 0;
    for (const FlatbedScan::Rule &rule : sheet.rules) {
        // A rule whose two y values are equal is horizontal; its position is then y, and from and
        // to run along x.
        const bool horizontal = qFuzzyCompare(rule.line.y1(), rule.line.y2());
        const double position = horizontal ? rule.line.y1() : rule.line.x1();
        const double from = horizontal ? rule.line.x1() : rule.line.y1();
        const double to = horizontal ? rule.line.x2() : rule.line.y2();
        bool whole = false;
        for (const FormRule &f : found)
            if ((f.orientation == Qt::Horizontal) == horizontal && qAbs(f.position - position) <= 0.1
                && qAbs(f.from - from) <= 1.0 && qAbs(f.to - to) <= 1.0)
                whole = true; // one rule over the whole extent, not pieces
        if (!whole) {
            qWarning("missed %s rule at %.2f mm (%.1f to %.1f)", horizontal ? "horizontal" : "vertical",
                     position, from, to);
            ++missed;
        }
    }
    QCOMPARE(missed, 0);
    // Nothing else is taken for a rule: the captions are no rules.
    for (const FormRule &f : found) {
        bool real = false;
        for (const FlatbedScan::Rule &rule : sheet.rules) {
            const bool horizontal = qFuzzyCompare(rule.line.y1(), rule.line.y2());
            if (horizontal == (f.orientation == Qt::Horizontal)
                && qAbs((horizontal ? rule.line.y1() : rule.line.x1()) - f.position) < 0.3)
                real = true;
        }
        QVERIFY2(real, qPrintable(u"a rule at %1 mm (%2 to %3) is not on the form"_qs.arg(f.position).arg(f.from).arg(f.to)));
    }
}

QTEST_MAIN(TestFlatbedScans)
#include "tst_flatbedscans.moc"

/*
 * Checks printer calibration end to end. Calibration::fromMeasurement turns the measured positions
 * of two calibration-page marks into a correction, and CalibrationStore keeps one correction per
 * printer name in an INI file, refusing or ignoring values out of range. applyWhenPrinting must
 * shift and scale output on a QPrinter only. The print checks paint a two-word page into PDF files
 * and read the word boxes back in millimetres with the external pdftotext tool, so they skip when
 * it is absent.
 */
#include "form/calibration.h"
#include "form/calibrationpage.h"
#include "form/calibrationstore.h"
#include "report/pagepainter.h"
#include "report/preparedreport.h"
#include "report/reportexport.h"

#include "core/error.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace report;

// Registers Calibration as a meta-type so it can be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(report::Calibration)

class TestCalibration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measurementGivesCorrection_data();
    void measurementGivesCorrection();
    void badMeasurementsAreRefused_data();
    void badMeasurementsAreRefused();
    void storeKeepsEachPrinter();
    void damagedStoredEntryIsIgnored_data();
    void damagedStoredEntryIsIgnored();
    void calibrationBeyondLimitsIsNotSaved_data();
    void calibrationBeyondLimitsIsNotSaved();
    void printingMovesTextByTheCalibration();
    void screenAndExportStayAsDesigned();
    void calibrationPageHasRulersAndMarks();
};

namespace {

// PDF points per millimetre, about 2.835: an x of 56.69 pt converts to 20 mm.
constexpr double PointsPerMm = 72.0 / 25.4;

// Words as pdftotext -bbox places them on the first page: text -> rect in mm.
QHash<QString, QRectF> wordsOf(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // With "-" as output file, pdftotext writes its bounding-box XHTML to standard output; a run
    // over 30 s or a non-zero exit gives an empty hash, so every word lookup then misses.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QHash<QString, QRectF> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"word")
            continue;
        const auto number = [&xml](const char *name) {
            // Coordinates come in points and are divided by PointsPerMm to give millimetres; an
            // absent attribute converts to 0.
            return xml.attributes().value(QLatin1String(name)).toDouble() / PointsPerMm;
        };
        const QRectF rect(QPointF(number("xMin"), number("yMin")),
                          QPointF(number("xMax"), number("yMax")));
        // insert replaces an earlier entry, so a word appearing twice keeps only its last box;
        // each word checked must be unique on the page.
        words.insert(xml.readElementText(), rect);
    }
    return words;
}

PreparedItem textItem(const QString &text, const QRectF &rect)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.style.font.family = QStringLiteral("DejaVu Sans");
    item.style.wordWrap = false;
    return item;
}

// One word near the top-left and one far from the origin, so a scale error shows more on the far
// one: a 0.5 % scale moves x = 20 mm by 0.1 mm but x = 150 mm by 0.75 mm.
PreparedPage samplePage()
{
    PreparedPage page;
    page.items = {textItem(QStringLiteral("NEAR"), QRectF(20, 30, 40, 6)),
                  textItem(QStringLiteral("FAR"), QRectF(150, 250, 40, 6))};
    return page;
}

// Prints a page the way the printing path does: a full-page QPrinter writing a PDF file, the
// printer's calibration applied before the page painter.
void printToPdf(const PreparedPage &page, const Calibration &calibration, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Full-page mode with zero margins puts the painter's origin at the paper corner, not the
    // printable area, so PDF word positions compare directly with the designed rectangles.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(), QPageLayout::Millimeter));
    // The painter ends when destroyed at the end of this function, completing the PDF before
    // wordsOf reads it.
    QPainter painter(&printer);
    // The calibration must be on the painter before paintPage draws; a failing QVERIFY returns
    // from this helper only, and QTest still records the failure.
    QVERIFY(calibration.applyWhenPrinting(painter));
    PagePainter::paintPage(page, painter);
}

} // namespace

void TestCalibration::measurementGivesCorrection_data()
{
    // A simulated faulty printer: a designed point p lands at offset + scale × p on each axis, in
    // millimetres.
    QTest::addColumn<double>("printerOffsetX"); // mm, how the uncorrected printer errs
    QTest::addColumn<double>("printerOffsetY");
    QTest::addColumn<double>("printerScaleX"); // factor
    QTest::addColumn<double>("printerScaleY");

    // Mark A (20, 20) prints at (21.5, 19.2) and D at (191.5, 276.2), so the correction must move
    // every point by (-1.5, +0.8).
    QTest::newRow("shift only") << 1.5 << -0.8 << 1.0 << 1.0;
    QTest::newRow("stretches across") << 0.0 << 0.0 << 1.005 << 1.0;
    QTest::newRow("shift and both scales") << -2.0 << 3.0 << 0.99 << 1.012;
}

void TestCalibration::measurementGivesCorrection()
{
    QFETCH(double, printerOffsetX);
    QFETCH(double, printerOffsetY);
    QFETCH(double, printerScaleX);
    QFETCH(double, printerScaleY);
    const auto printed = [&](const QPointF &p) {
        return QPointF(printerOffsetX + printerScaleX * p.x(), printerOffsetY + printerScaleY * p.y());
    };
    // Only A and D are measured; they differ on both axes (x 20 to 190, y 20 to 277), which gives
    // fromMeasurement a span to solve an offset and a scale per axis.
    const QList<QPointF> marks = CalibrationPage::marks();
    const Calibration correction = Calibration::fromMeasurement(marks[0], printed(marks[0]),
                                                                marks[3], printed(marks[3]));
    // With the correction applied first, every point of the sheet lands where it was designed.
    for (const QPointF &p : {QPointF(0, 0), QPointF(105, 148.5), QPointF(210, 297), marks[1]}) {
        const QPointF landed = printed(correction.map(p));
        QVERIFY2(QLineF(landed, p).length() < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(landed.x()).arg(landed.y())));
    }
}

void TestCalibration::badMeasurementsAreRefused_data()
{
    // measured1 is where mark A printed; true2 and measured2 are the second mark's designed and
    // printed positions.
    QTest::addColumn<QPointF>("measured1");
    QTest::addColumn<QPointF>("true2");
    QTest::addColumn<QPointF>("measured2");
    // The first mark is A (20, 20).
    const QPointF a(20, 20);
    // Both designed marks share x = 20, so no x scale can be derived from them.
    QTest::newRow("same column") << a << QPointF(20, 277) << QPointF(20, 277);
    QTest::newRow("same mark") << a << QPointF(20, 20) << QPointF(21, 21);
    // Both marks measure at y = 20 though designed 257 mm apart, which would mean a printer y
    // scale of zero.
    QTest::newRow("mark D typed as B") << a << QPointF(190, 277) << QPointF(190, 20);
    QTest::newRow("not a number") << a << QPointF(190, 277) << QPointF(qQNaN(), 277);
    QTest::newRow("infinite") << QPointF(qInf(), 20) << QPointF(190, 277) << QPointF(190, 277);
    // The right scale, but the whole print would move off the sheet.
    QTest::newRow("offset beyond the sheet") << QPointF(320, 20) << QPointF(190, 277) << QPointF(490, 277);
}

void TestCalibration::badMeasurementsAreRefused()
{
    QFETCH(QPointF, measured1);
    QFETCH(QPointF, true2);
    QFETCH(QPointF, measured2);
    // Every row must throw Error; in the last, x prints at 320 and 490 for marks designed at 20
    // and 190, a scale of exactly 1 but an offset of 300 mm, beyond the 210 mm sheet.
    QVERIFY_THROWS_EXCEPTION(Error, Calibration::fromMeasurement(QPointF(20, 20), measured1,
                                                                 true2, measured2));
}

void TestCalibration::damagedStoredEntryIsIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("scale not a number") << u"scaleX"_qs << u"nan"_qs;
    QTest::newRow("scale infinite") << u"scaleY"_qs << u"inf"_qs;
    QTest::newRow("scale no number at all") << u"scaleX"_qs << u"abc"_qs;
    QTest::newRow("scale shrinks to nothing") << u"scaleY"_qs << u"10"_qs;
    QTest::newRow("scale beyond the range") << u"scaleX"_qs << u"1e308"_qs;
    QTest::newRow("offset far off the page") << u"offsetX"_qs << u"100000"_qs;
    QTest::newRow("offset not a number") << u"offsetY"_qs << u"-nan"_qs;
}

// Any one bad value in a hand-edited or damaged settings file: the printer prints as designed,
// with a warning that names it; other printers keep their calibration.
void TestCalibration::damagedStoredEntryIsIgnored()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calibration.ini"));
    const Calibration good{1.5, -0.8, 99.5, 100.2};
    {
        // Both printers get the same valid values, so Counter shows that only the damaged entry is
        // dropped; the scope ends this store before the file is edited directly.
        CalibrationStore store(file);
        store.save(QStringLiteral("Office"), good);
        store.save(QStringLiteral("Counter"), good);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        // The bad value goes under printers/Office/<key>; QSettings writes it when destroyed at
        // the closing brace, before the reading store opens the file.
        settings.setValue(u"printers/Office/"_qs + key, value);
    }
    const CalibrationStore store(file);
    QString warning;
    // With ignoreMessage set, QTest fails the test if no matching warning is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"打印机 Office .*已忽略"_qs));
    QCOMPARE(store.load(QStringLiteral("Office"), &warning), Calibration());
    QVERIFY2(warning.contains(u"打印机 Office"_qs) && warning.contains(u"打印时不校正"_qs), qPrintable(warning));
    // The same warning string is reused, so a successful load must leave it empty.
    QCOMPARE(store.load(QStringLiteral("Counter"), &warning), good);
    QVERIFY(warning.isEmpty());
}

void TestCalibration::calibrationBeyondLimitsIsNotSaved_data()
{
    QTest::addColumn<Calibration>("calibration");
    QTest::newRow("nan scale") << Calibration{0, 0, qQNaN(), 100};
    QTest::newRow("small scale") << Calibration{0, 0, 100, 50};
    // A y offset of 300 mm is larger than the 297 mm sheet height.
    QTest::newRow("offset beyond the sheet") << Calibration{0, 300, 100, 100};
    QTest::newRow("infinite offset") << Calibration{-qInf(), 0, 100, 100};
}

void TestCalibration::calibrationBeyondLimitsIsNotSaved()
{
    QFETCH(Calibration, calibration);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calibration.ini"));
    CalibrationStore store(file);
    const Calibration good{1.5, -0.8, 99.5, 100.2};
    store.save(QStringLiteral("Office"), good);
    // A refused save must leave the earlier entry as it was, so the next load still returns good.
    QVERIFY_THROWS_EXCEPTION(Error, store.save(QStringLiteral("Office"), calibration));
    QCOMPARE(store.load(QStringLiteral("Office")), good);
}

void TestCalibration::storeKeepsEachPrinter()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("calibration.ini"));
    const Calibration office{1.5, -0.8, 99.5, 100.2};
    {
        CalibrationStore store(file);
        // The name holds a slash and non-ASCII text; loading "HP LaserJet" below finds nothing,
        // showing the slash did not split the name into a group and a key.
        store.save(QStringLiteral("HP LaserJet/2 楼"), office);
        store.save(QStringLiteral("Epson LQ"), Calibration{0.3, 0.4, 100, 100});
        store.save(QStringLiteral("Epson LQ"), Calibration()); // back to none: forgotten
        store.save(QString(), office);                         // PDF files have no printer
    }
    const CalibrationStore store(file);
    QCOMPARE(store.load(QStringLiteral("HP LaserJet/2 楼")), office);
    QCOMPARE(store.load(QStringLiteral("HP LaserJet")), Calibration());
    QCOMPARE(store.load(QStringLiteral("Epson LQ")), Calibration());
    QCOMPARE(store.load(QString()), Calibration());
}

void TestCalibration::printingMovesTextByTheCalibration()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const PreparedPage page = samplePage();
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString calibrated = dir.filePath(QStringLiteral("calibrated.pdf"));
    printToPdf(page, Calibration(), plain);
    // The last check reads this as an x offset of 1.5 mm and a factor of 0.995: FAR near x = 150
    // must move to about 1.5 + 149.25 = 150.75 mm.
    const Calibration calibration{1.5, -0.8, 99.5, 99.5};
    printToPdf(page, calibration, calibrated);

    const QHash<QString, QRectF> before = wordsOf(plain);
    const QHash<QString, QRectF> after = wordsOf(calibrated);
    for (const QString &word : {QStringLiteral("NEAR"), QStringLiteral("FAR")}) {
        QVERIFY2(before.contains(word) && after.contains(word), qPrintable(word));
        // Each corner of the word's box moves as the calibration maps it.
        for (const QPointF &corner : {before[word].topLeft(), before[word].bottomRight()}) {
            // The top-left and bottom-right corners together fix both position and size of the
            // moved box, so a missing scale shows at the bottom-right.
            const QPointF expected = calibration.map(corner);
            const QPointF actual = corner == before[word].topLeft() ? after[word].topLeft()
                                                                    : after[word].bottomRight();
            // The 0.05 mm tolerance is below the 0.1 mm that the 0.5 % scale alone moves NEAR at x
            // = 20 mm.
            QVERIFY2(QLineF(expected, actual).length() < 0.05,
                     qPrintable(QStringLiteral("%1: expected %2,%3 got %4,%5")
                                    .arg(word).arg(expected.x()).arg(expected.y())
                                    .arg(actual.x()).arg(actual.y())));
        }
    }
    // Uncalibrated, the text sits where it was designed (the word box starts at the item).
    QVERIFY(qAbs(before[QStringLiteral("NEAR")].left() - 20) < 0.3);
    // And moved: 1.5 + 0.995 × 150 for the far word.
    QVERIFY(qAbs(after[QStringLiteral("FAR")].left() - (1.5 + 0.995 * before[QStringLiteral("FAR")].left())) < 0.05);
}

void TestCalibration::screenAndExportStayAsDesigned()
{
    const Calibration calibration{1.5, -0.8, 99.5, 99.5};
    QImage screen(100, 100, QImage::Format_RGB32);
    QPainter onScreen(&screen);
    // On a QImage the call must return false and leave the world transform at identity, so the
    // screen shows the design unchanged.
    QVERIFY(!calibration.applyWhenPrinting(onScreen));
    QVERIFY(onScreen.worldTransform().isIdentity());
    onScreen.end();

    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("export.pdf")));
    QPainter onExport(&writer);
    // QPdfWriter is a paint device but not a QPrinter, so the export stays uncalibrated too.
    QVERIFY(!calibration.applyWhenPrinting(onExport));
    QVERIFY(onExport.worldTransform().isIdentity());
    onExport.end();

    // The skip comes after the transform checks, so those still run without pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // The export path puts the words where an uncalibrated print does.
    PreparedReport report;
    report.pages.append(samplePage());
    const QString exported = dir.filePath(QStringLiteral("report.pdf"));
    // The export path must place each word within 0.05 mm of an uncalibrated QPrinter print of the
    // same page.
    ReportExport::toPdf(report, exported);
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    printToPdf(samplePage(), Calibration(), plain);
    const QHash<QString, QRectF> exportedWords = wordsOf(exported);
    const QHash<QString, QRectF> printedWords = wordsOf(plain);
    for (const QString &word : {QStringLiteral("NEAR"), QStringLiteral("FAR")})
        QVERIFY(QLineF(exportedWords[word].topLeft(), printedWords[word].topLeft()).length() < 0.05);
}

void TestCalibration::calibrationPageHasRulersAndMarks()
{
    const QList<QPointF> marks = CalibrationPage::marks();
    // The marks sit 20 mm in from the sides of the 210 × 297 mm sheet: 190 = 210 − 20 and 277 =
    // 297 − 20.
    QCOMPARE(marks, (QList<QPointF>{{20, 20}, {190, 20}, {20, 277}, {190, 277}}));
    const PreparedPage page = CalibrationPage::make();
    QCOMPARE(page.size, QSizeF(210, 297));
    int centimetreTicks = 0;
    int crossings = 0;
    QStringList labels;
    for (const PreparedItem &item : page.items) {
        if (item.kind == PreparedItem::Kind::Line && item.rect.top() == 0 && item.rect.height() == 5)
            ++centimetreTicks;
        if (item.kind == PreparedItem::Kind::Line) {
            for (const QPointF &mark : marks) {
                // An arm counts when its rectangle's centre is a mark within 1e-9 mm.
                if (QLineF(item.rect.center(), mark).length() < 1e-9)
                    ++crossings;
            }
        }
        if (item.kind == PreparedItem::Kind::Text)
            labels.append(item.text);
    }
    QCOMPARE(centimetreTicks, 20); // 10 .. 200 mm along the top
    QCOMPARE(crossings, 8);        // two arms per crosshair, centred on the mark
    QVERIFY(labels.contains(QStringLiteral("A (20, 20)")));
    QVERIFY(labels.contains(QStringLiteral("D (190, 277)")));
    QVERIFY(labels.contains(QStringLiteral("270")));
}

// QTEST_MAIN provides a GUI application object, which painting text with fonts requires.
QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"

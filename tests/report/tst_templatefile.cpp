/*
 * Tests the report template file format and the Report model around it.
 * TemplateWriter::toByteArray and TemplateReader::read are checked against each other: the default
 * receipt template, and a report with many non-default values, must survive a round trip, and
 * writing what was read must give the same bytes. The shipped template must equal the writer's
 * output. Malformed inputs must throw a TemplateError naming the line, column and element.
 * loadTemplate and saveTemplate are checked for what they leave in the Report and on disk when
 * they succeed and when they fail, and the last test covers object ids on insert and take.
 */
#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/templateerror.h"
#include "report/templatefile.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

class TestTemplateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultTemplateHasTheReceiptLayout();
    void defaultTemplateRoundTrips();
    void everyPropertyRoundTrips();
    void writeReadWriteIsByteIdentical();
    void shippedTemplateIsTheDefault();
    void malformedFilesNameThePlace_data();
    void malformedFilesNameThePlace();
    void loadTemplateEmptiesAndRemembersFile();
    void loadMissingTemplateGivesEmptyReport();
    void saveIsAtomicAndRemembersFile();
    void idsStayUniqueOnInsert();
};

namespace {

// Returns the first object on any page and band whose text matches exactly, or null. The pointer
// points into the report and is only valid while the report is not changed.
const ReportObject *findByText(const Report &report, const QString &text)
{
    for (const Page &page : report.pages()) {
        for (const Band &band : page.bands) {
            for (const ReportObject &object : band.objects) {
                if (object.text == text)
                    return &object;
            }
        }
    }
    return nullptr;
}

// Sets many properties away from their defaults and uses text that XML must escape, so a field the
// writer or reader drops shows in the comparison.
Report everyPropertyReport()
{
    Report report;
    report.setMainDatasetName(u"ds"_qs);
    // The printer name holds <, >, & and quotes.
    report.setPrintOptions({u"Office <\"A\"> & B"_qs, 3});
    Page page;
    page.name = u"第一页"_qs;
    page.paperSize = QSizeF(148, 210);
    page.orientation = Page::Orientation::Landscape;
    page.margins = QMarginsF(1.5, 2.25, 3.125, 0);
    Band band;
    band.type = BandType::DataHeader;
    band.name = u"Header"_qs;
    band.height = 12.3;
    Band master;
    master.type = BandType::MasterData;
    master.datasetName = u"ds"_qs;
    master.keepHeader = true;
    master.height = 0.1 + 0.2; // 0.30000000000000004 must survive
    ReportObject text = ReportObject::makeText(u"T"_qs, QRectF(-1, 2.5, 30, 4),
                                               u"  lead\ttab\nline\r\n & <x> \"q\" '[ds.\"a\"]'  "_qs);
    text.style.font = {u"SimSun"_qs, 12.5, true, true, true, QColor(10, 20, 30)};
    text.style.hAlign = HAlign::Justify;
    text.style.vAlign = VAlign::Bottom;
    text.style.wordWrap = false;
    // A half-transparent colour checks that alpha is kept.
    text.style.frame = {Frame::Left | Frame::Bottom, 0.5, QColor(255, 0, 0, 128)};
    text.style.fill = QColor(Qt::yellow);
    text.format = DisplayFormat(u"%10.3n"_qs);
    ReportObject line;
    line.type = ObjectType::Line;
    line.geometry = QRectF(0, 0, 100, 0);
    // Zero width is an edge value.
    line.style.frame.width = 0;
    ReportObject rect;
    rect.type = ObjectType::Rectangle;
    rect.geometry = QRectF(1, 1, 2, 2);
    rect.style.frame.sides = Frame::AllSides;
    ReportObject picture;
    picture.type = ObjectType::Picture;
    picture.geometry = QRectF(5, 5, 20, 10);
    // The explicit length keeps the bytes after the embedded NUL.
    picture.imageData = QByteArray("\x89PNG\r\n\x1a\n\0\xff binary", 18);
    picture.keepAspectRatio = false;
    band.objects = {text, line};
    master.objects = {rect, picture};
    page.bands = {band, master};
    report.addPage(page);
    Page second;
    second.name = u"Page2"_qs;
    // An empty second page checks default values.
    report.addPage(second);
    return report;
}

} // namespace

void TestTemplateFile::defaultTemplateHasTheReceiptLayout()
{
    const Report report = defaultReceiptTemplate();
    QCOMPARE(report.mainDatasetName(), u"frxDBDataset1"_qs);
    QCOMPARE(report.printOptions().printerName, u"预设"_qs);
    QCOMPARE(report.pageCount(), 1);
    const Page &page = report.page(0);
    QCOMPARE(page.size(), QSizeF(210, 297));
    QCOMPARE(page.margins, QMarginsF(10, 10, 10, 10));
    QCOMPARE(page.bands.size(), 3);
    QCOMPARE(page.bands[0].type, BandType::ReportTitle);
    QCOMPARE(page.bands[0].height, 48.0);
    QCOMPARE(page.bands[1].type, BandType::MasterData);
    QCOMPARE(page.bands[1].height, 8.0);
    QVERIFY(page.bands[1].keepHeader);
    QCOMPARE(page.bands[1].datasetName, u"frxDBDataset1"_qs);
    QCOMPARE(page.bands[2].type, BandType::PageFooter);
    QCOMPARE(page.bands[2].height, 36.0);
    QCOMPARE(page.bands[0].objects.size() + page.bands[1].objects.size()
                 + page.bands[2].objects.size(), 28);
    for (const Band &band : page.bands) {
        for (const ReportObject &object : band.objects) {
            QCOMPARE(object.geometry.height(), 5.0);
            QCOMPARE(object.style.font.family, u"Arial"_qs);
            QCOMPARE(object.style.font.pointSize, 10.0);
            QCOMPARE(object.style.font.color, QColor(Qt::black));
            QCOMPARE(object.style.frame.sides, Frame::Sides(Frame::NoSide));
            QCOMPARE(object.style.hAlign, HAlign::Left);
        }
    }
    const ReportObject *heading = findByText(report, u"项     目"_qs); // five blanks
    QVERIFY(heading);
    QCOMPARE(heading->geometry, QRectF(11, 40, 16, 5));
    const ReportObject *price = findByText(report, u"[frxDBDataset1.\"单价\"]"_qs);
    QVERIFY(price);
    // Geometry is in band coordinates, so the price sits 1.8 mm into its data band.
    QCOMPARE(price->geometry, QRectF(89.2, 1.8, 21, 5));
    QCOMPARE(price->format.pattern(), u"%2.2f"_qs);
    const ReportObject *total = findByText(report, u"[frxDBDataset1.\"小写金额\"]"_qs);
    QVERIFY(total);
    QCOMPARE(total->geometry, QRectF(125, 3, 54, 5));
    QCOMPARE(total->format.pattern(), u"%2.2m"_qs);
}

void TestTemplateFile::defaultTemplateRoundTrips()
{
    const Report original = defaultReceiptTemplate();
    const Report read = TemplateReader::read(TemplateWriter::toByteArray(original));
    QCOMPARE(read, original);
    // The reader must also restore the id counter, so objects added after loading get the same ids
    // as before saving.
    QCOMPARE(read.nextId(), original.nextId());
}

void TestTemplateFile::everyPropertyRoundTrips()
{
    const Report original = everyPropertyReport();
    const Report read = TemplateReader::read(TemplateWriter::toByteArray(original));
    // QCOMPARE on these two fields prints both values when they differ, which the QVERIFY on the
    // whole report cannot.
    QCOMPARE(read.page(0).bands[0].objects[0].text, original.page(0).bands[0].objects[0].text);
    QCOMPARE(read.page(0).bands[1].objects[1].imageData,
             original.page(0).bands[1].objects[1].imageData);
    QVERIFY(read == original);
}

void TestTemplateFile::writeReadWriteIsByteIdentical()
{
    // An empty Report() is covered too.
    for (const Report &report : {defaultReceiptTemplate(), everyPropertyReport(), Report()}) {
        const QByteArray first = TemplateWriter::toByteArray(report);
        const QByteArray second = TemplateWriter::toByteArray(TemplateReader::read(first));
        QCOMPARE(second, first);
    }
}

void TestTemplateFile::shippedTemplateIsTheDefault()
{
    // Both paths come from macros given at compile time.
    QFile shipped(QStringLiteral(PIAOJU_SOURCE_DIR "/resources/printpf.fr3"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray expected = TemplateWriter::toByteArray(defaultReceiptTemplate());
    const QByteArray actual = shipped.readAll();
    if (actual != expected) {
        // Leave the current output beside the test so the shipped file can be refreshed.
        QFile fresh(QStringLiteral("printpf.fr3.expected"));
        if (fresh.open(QIODevice::WriteOnly))
            fresh.write(expected);
    }
    QCOMPARE(actual, expected);
    // And the build copies it beside the executables.
    QFile copied(QStringLiteral(PIAOJU_BIN_DIR "/printpf.fr3"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), expected);
}

void TestTemplateFile::malformedFilesNameThePlace_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("element");
    // Columns count from 1 and point just after the tag the reader stopped at.

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n";
    // An empty file reports 1:1 and no element.
    QTest::newRow("empty file") << QByteArray() << 1 << 1 << QString();
    QTest::newRow("not xml") << QByteArray("hello") << 1 << 2 << QString();
    // "<html/>" is 7 characters, so the column just after it is 8.
    QTest::newRow("wrong root") << QByteArray("<html/>") << 1 << 8 << u"html"_qs;
    // Names read through another encoding would not write back as they were read (a fuzzer's find).
    QTest::newRow("declared UTF7")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF7\"?><report version=\"1\"><page name=\"+2++\"/></report>")
        << 1 << 58 << u"report"_qs;
    QTest::newRow("declared GB2312")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?><report version=\"1\"/>") << 1 << 61
        << u"report"_qs;
    // "<report/>" has 9 characters, giving column 10.
    QTest::newRow("no version") << QByteArray("<report/>") << 1 << 10 << u"report"_qs;
    QTest::newRow("newer version") << QByteArray("<report version=\"9\"/>") << 1 << 22
                                   << u"report"_qs;
    QTest::newRow("unclosed") << head + " <page>\n" << 4 << 1 << u"page"_qs;
    // "  <table/>" is 10 characters, giving column 11.
    QTest::newRow("unknown element") << head + " <page>\n  <table/>\n" << 4 << 11 << u"table"_qs;
    QTest::newRow("band without type") << head + " <page>\n  <band height=\"3\"/>\n" << 4 << 21
                                       << u"band"_qs;
    QTest::newRow("bad band type") << head + " <page>\n  <band type=\"x\"/>\n" << 4 << 19
                                   << u"band"_qs;
    // " <page width=\"A4\">" is 18 characters, giving column 19.
    QTest::newRow("bad number") << head + " <page width=\"A4\">" << 3 << 19 << u"page"_qs;
    QTest::newRow("negative height")
        << head + " <page>\n  <band type=\"masterdata\">\n   <text height=\"-5\"/>" << 5 << 23
        << u"text"_qs;
    QTest::newRow("bad colour")
        << head + " <page>\n  <band type=\"masterdata\">\n   <text>\n    <font color=\"red\"/>"
        << 6 << 24 << u"font"_qs;
    QTest::newRow("bad format")
        << head + " <page>\n  <band type=\"masterdata\">\n   <text format=\"%x\"/>" << 5 << 23
        << u"text"_qs;
    QTest::newRow("font on a line")
        << head + " <page>\n  <band type=\"masterdata\">\n   <line>\n    <font/>" << 6 << 12
        << u"font"_qs;
    QTest::newRow("element inside content")
        << head + " <page>\n  <band type=\"masterdata\">\n   <text><content>a<b/></content>"
        << 5 << 24 << u"content"_qs;
    QTest::newRow("bad base64")
        << head + " <page>\n  <band type=\"masterdata\">\n   <picture><data>@@@</data>" << 5 << 29
        << u"data"_qs;
    QTest::newRow("mismatched end tag") << head + " <page>\n </band>" << 4 << 9 << u"page"_qs;
    QTest::newRow("trailing junk") << QByteArray("<report version=\"1\"/>\n<x/>") << 2 << 5
                                   << QString();
}

void TestTemplateFile::malformedFilesNameThePlace()
{
    QFETCH(QByteArray, data);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, element);
    try {
        // Passing a file name makes the message name it.
        TemplateReader::read(data, u"printpf.fr3"_qs);
        QFAIL("a malformed template was accepted");
    } catch (const TemplateError &error) {
        QCOMPARE(error.line(), line);
        QCOMPARE(error.column(), column);
        QCOMPARE(error.element(), element);
        QVERIFY(error.message().contains(u"printpf.fr3"_qs));
        // The message must contain the line and column filled into this phrase, and the element in
        // angle brackets when one is known.
        QVERIFY(error.message().contains(u"第 %1 行第 %2 列"_qs.arg(line).arg(column)));
        if (!element.isEmpty())
            QVERIFY(error.message().contains(u"<%1>"_qs.arg(element)));
    }
}

void TestTemplateFile::loadTemplateEmptiesAndRemembersFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"printpf.fr3"_qs);
    TemplateWriter::writeFile(defaultReceiptTemplate(), path);

    Report report = everyPropertyReport();
    report.setFileName(u"/elsewhere/old.fr3"_qs);
    // Loading must replace all content of a differently filled report and remember the new path.
    loadTemplate(report, path);
    QCOMPARE(report, defaultReceiptTemplate());
    QCOMPARE(report.fileName(), path);
}

void TestTemplateFile::loadMissingTemplateGivesEmptyReport()
{
    QTemporaryDir dir;
    Report report = defaultReceiptTemplate();
    report.setFileName(u"/elsewhere/old.fr3"_qs);
    // A missing file throws nothing: the report is emptied to a default Report with no file name.
    loadTemplate(report, dir.filePath(u"printpf.fr3"_qs));
    QVERIFY(report.isEmpty());
    QCOMPARE(report.pageCount(), 0);
    QCOMPARE(report.fileName(), QString());
    QCOMPARE(report.mainDatasetName(), QString());
    QCOMPARE(report.printOptions(), PrintOptions());
    QCOMPARE(report, Report());

    // A broken file throws and leaves the report empty, not half loaded.
    const QString broken = dir.filePath(u"broken.fr3"_qs);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // left="x" is not a number.
    file.write("<report version=\"1\"><page><band type=\"masterdata\"><text left=\"x\"/>");
    file.close();
    report = defaultReceiptTemplate();
    QVERIFY_THROWS_EXCEPTION(TemplateError, loadTemplate(report, broken));
    QVERIFY(report.isEmpty());
    QCOMPARE(report.fileName(), QString());
}

void TestTemplateFile::saveIsAtomicAndRemembersFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"printpf.fr3"_qs);
    Report report = defaultReceiptTemplate();
    // A successful save remembers the path, and reading the file back gives the same report.
    saveTemplate(report, path);
    QCOMPARE(report.fileName(), path);
    QCOMPARE(TemplateReader::readFile(path), report);

    // Saving into a folder that does not exist fails with an error and writes nothing.
    const QString missing = dir.filePath(u"no/such/printpf.fr3"_qs);
    QVERIFY_THROWS_EXCEPTION(Error, saveTemplate(report, missing));
    // A failed save keeps the file name from before.
    QCOMPARE(report.fileName(), path);
    // Only the earlier save is in the folder; nothing else was left there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"printpf.fr3"_qs});
}

void TestTemplateFile::idsStayUniqueOnInsert()
{
    Report report = defaultReceiptTemplate();
    const int bandId = report.page(0).bands[1].id;
    ReportObject copy = report.page(0).bands[1].objects[0]; // keeps its id: must get a new one
    // Inserting at index 0 of the data band an object whose id is already taken must give it a
    // fresh id.
    const int id = report.insertObject(bandId, 0, copy);
    QVERIFY(id != copy.id);
    QCOMPARE(report.object(id)->text, copy.text);
    QCOMPARE(report.bandOfObject(id), bandId);
    // takeObject removes the object and returns it with its id, so the report equals the default
    // again.
    const ReportObject taken = report.takeObject(id);
    QCOMPARE(taken.id, id);
    QVERIFY(!report.object(id));
    QCOMPARE(report, defaultReceiptTemplate());
    // Reinserting what undo took back restores the very same id.
    QCOMPARE(report.insertObject(bandId, 0, taken), id);
}

QTEST_GUILESS_MAIN(TestTemplateFile)
#include "tst_templatefile.moc"

// Object limits shared by the template reader, the writer and the designer: lines keep signed
// extents, boxes never go negative, and a value beyond its range is refused by name when printing
// but read as it is (and reported) when the designer opens the file to mend it.

#include "report/objectlimits.h"
#include "report/report.h"
#include "report/templateerror.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace report;
using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test case, and a slot ending in _data fills the table that
// the slot of the same name fetches from, one row at a time.
class TestObjectLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerJudgesEachKind_data();
    void readerJudgesEachKind();
    void writerNeverWritesWhatTheReaderRefuses();
    void clampKeepsLinesSignedAndBoxesPositive_data();
    void clampKeepsLinesSignedAndBoxesPositive();
};

namespace {

// A template with one object: element and attributes as given, inside a master data band.
QByteArray oneObject(const QByteArray &element, const QByteArray &attributes,
                     const QByteArray &children = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n <page>\n"
           "  <band type=\"masterdata\" height=\"20\">\n"
           "   <" + element + " name=\"Obj7\" " + attributes + ">" + children + "</" + element
        + ">\n  </band>\n </page>\n</report>\n";
}

} // namespace

void TestObjectLimits::readerJudgesEachKind_data()
{
    QTest::addColumn<QByteArray>("data");
    // When breach is empty, the strict and the lenient reads must both keep the object exactly as
    // written, so mended is then just the geometry from the attributes.
    QTest::addColumn<QString>("breach"); // the attribute refused; empty: accepted
    QTest::addColumn<QRectF>("mended");  // geometry the designer brings it to

    // Lines may carry negative extents: QRectF(5, 10, 40, -8) runs from (5, 10) to (45, 2), and it
    // is accepted and kept unchanged.
    const QRectF rising(5, 10, 40, -8);
    QTest::newRow("rising line")
        << oneObject("line", "left=\"5\" top=\"10\" width=\"40\" height=\"-8\"") << QString()
        << rising;
    QTest::newRow("line drawn leftwards")
        << oneObject("line", "left=\"50\" top=\"0\" width=\"-50\" height=\"0\"") << QString()
        << QRectF(50, 0, -50, 0);
    // For boxes (text, rectangle, picture) a negative extent is a breach, and mending sets that
    // extent to zero while keeping left and top.
    QTest::newRow("text of negative width")
        << oneObject("text", "left=\"1\" top=\"2\" width=\"-3\" height=\"5\"") << u"width"_s
        << QRectF(1, 2, 0, 5);
    QTest::newRow("rectangle of negative height")
        << oneObject("rect", "left=\"1\" top=\"2\" width=\"3\" height=\"-0.5\"") << u"height"_s
        << QRectF(1, 2, 3, 0);
    QTest::newRow("picture of negative width")
        << oneObject("picture", "left=\"0\" top=\"0\" width=\"-1\" height=\"1\"") << u"width"_s
        << QRectF(0, 0, 0, 1);
    // A line's extent keeps its sign when brought within range: -20000 becomes -MaxExtent, not
    // zero.
    QTest::newRow("line longer than any page")
        << oneObject("line", "left=\"0\" top=\"0\" width=\"10\" height=\"-20000\"") << u"height"_s
        << QRectF(0, 0, 10, -ObjectLimits::MaxExtent);
    QTest::newRow("text far off the band")
        << oneObject("text", "left=\"50000\" top=\"0\" width=\"10\" height=\"5\"") << u"left"_s
        << QRectF(ObjectLimits::MaxPosition, 0, 10, 5);
    // Font size and frame width breaches leave the geometry alone, so the mended rectangle equals
    // the one in the attributes.
    QTest::newRow("font too small")
        << oneObject("text", "left=\"0\" top=\"0\" width=\"10\" height=\"5\"",
                     "<font size=\"0.1\"/>")
        << u"size"_s << QRectF(0, 0, 10, 5);
    QTest::newRow("frame too wide")
        << oneObject("rect", "left=\"0\" top=\"0\" width=\"10\" height=\"5\"",
                     "<frame width=\"500\"/>")
        << u"frame.width"_s << QRectF(0, 0, 10, 5);
}

void TestObjectLimits::readerJudgesEachKind()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, breach);
    QFETCH(QRectF, mended);

    // Printing reads strictly.
    if (breach.isEmpty()) {
        const Report report = TemplateReader::read(data, u"printpf.fr3"_s);
        const ReportObject &object = report.page(0).bands.first().objects.first();
        QCOMPARE(object.geometry, mended);
        // What was read is written back as it was, and reads again.
        QCOMPARE(TemplateReader::read(TemplateWriter::toByteArray(report)), report);
    } else {
        try {
            TemplateReader::read(data, u"printpf.fr3"_s);
            QFAIL("an object beyond its limits was accepted");
        } catch (const TemplateError &error) {
            // Named by the object and the attribute, at the object's start tag.
            QVERIFY2(error.problem().contains(u"Obj7"_s), qPrintable(error.message()));
            QVERIFY2(error.problem().contains(breach), qPrintable(error.message()));
            // The error points at the object's start tag, not at the band or the report.
            QCOMPARE(error.line(), 5);
        }
    }

    // The designer's reading takes the object as it is and says what is wrong.
    QStringList breaches;
    // Passing a breach list selects the lenient read, which keeps the object as written and adds
    // one line per breach instead of throwing.
    const Report opened = TemplateReader::read(data, u"printpf.fr3"_s, &breaches);
    QCOMPARE(breaches.size(), breach.isEmpty() ? 0 : 1);
    if (!breach.isEmpty())
        QVERIFY(breaches.first().contains(u"Obj7"_s));
    // Clamping the leniently read object must reach the mended geometry and clear every breach, so
    // a mended object always passes the strict rules.
    const ReportObject within = ObjectLimits::clamped(opened.page(0).bands.first().objects.first());
    QCOMPARE(within.geometry, mended);
    QVERIFY(ObjectLimits::breaches(within).isEmpty());
}

void TestObjectLimits::writerNeverWritesWhatTheReaderRefuses()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"printpf.fr3"_s);
    Report report;
    Page page;
    Band band;
    band.height = 10;
    band.objects.append(ReportObject::makeText(u"Memo3"_s, QRectF(0, 0, 10, 5), u"a"_s));
    page.bands.append(band);
    report.addPage(page);
    // The first write is valid; its bytes are kept to show that a refused write later leaves the
    // file untouched.
    TemplateWriter::writeFile(report, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // The object is reached through report.object(id) so the bad width goes into the report
    // itself, not into a copy.
    const int id = report.page(0).bands.first().objects.first().id;
    report.object(id)->geometry.setWidth(-2);
    // A text of width -2 must be refused by the writer and named in the message, the same rule the
    // reader enforces.
    try {
        TemplateWriter::writeFile(report, path);
        QFAIL("an object beyond its limits was written");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(u"Memo3"_s), qPrintable(error.message()));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A refused write must leave the file exactly as the first write left it.
    QCOMPARE(file.readAll(), before);
}

void TestObjectLimits::clampKeepsLinesSignedAndBoxesPositive_data()
{
    QTest::addColumn<ObjectType>("type");
    QTest::addColumn<QRectF>("geometry");
    QTest::addColumn<QRectF>("expected");
    // NaN and infinity check that clamping copes with values that compare false or lie outside any
    // range.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("line up") << ObjectType::Line << QRectF(1, 2, 3, -4) << QRectF(1, 2, 3, -4);
    QTest::newRow("text up") << ObjectType::Text << QRectF(1, 2, 3, -4) << QRectF(1, 2, 3, 0);
    QTest::newRow("rectangle left")
        << ObjectType::Rectangle << QRectF(1, 2, -3, 4) << QRectF(1, 2, 0, 4);
    // NaN becomes zero in both a position (left) and an extent (height).
    QTest::newRow("picture not a number")
        << ObjectType::Picture << QRectF(nan, 2, 3, nan) << QRectF(0, 2, 3, 0);
    // Infinities clamp to the signed limits: -inf left gives -MaxPosition, and for a line -inf
    // width gives -MaxExtent while +inf height gives MaxExtent.
    QTest::newRow("line endless")
        << ObjectType::Line << QRectF(-inf, 0, -inf, inf)
        << QRectF(-ObjectLimits::MaxPosition, 0, -ObjectLimits::MaxExtent, ObjectLimits::MaxExtent);
}

void TestObjectLimits::clampKeepsLinesSignedAndBoxesPositive()
{
    QFETCH(ObjectType, type);
    QFETCH(QRectF, geometry);
    QFETCH(QRectF, expected);
    // clampGeometry judges geometry by object type alone, the same rule that clamped applies to a
    // whole object.
    QCOMPARE(ObjectLimits::clampGeometry(type, geometry), expected);
}

QTEST_GUILESS_MAIN(TestObjectLimits)
#include "tst_objectlimits.moc"

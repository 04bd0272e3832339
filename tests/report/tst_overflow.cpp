/*
 * Checks overflow detection on receipt layouts: texts that do not fit their boxes, and objects
 * reaching past the paper. The whole-report cases build the default receipt template and feed it a
 * two-row receipt dataset through LayoutEngine with the C locale. They pass the prepared pages to
 * OverflowCheck::check together with the template, whose object ids the results refer to. The
 * shrink-to-fit case also asks TextFit for the printed point size directly. The data-driven cases
 * call OverflowCheck::overflows and OverflowCheck::offPaper on single boxes and rectangles.
 */
#include "memorydataset.h"

#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/overflowcheck.h"
#include "report/report.h"
#include "report/textfit.h"

#include <QTest>

using namespace report;

class TestOverflow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainReceiptFits();
    void longCustomerNameIsReported();
    void shrinkToFitPrintsSmaller();
    void boxes_data();
    void boxes();
    void offPaper_data();
    void offPaper();
};

namespace {

constexpr int CustomerField = 9; // 顾客名称 among the 17 fields

// Copies every row of the two-row sample dataset into a new dataset with the same name and field
// names, replacing the customer field when a name is given, then lays the report out against the
// copy. An empty customer keeps the sample's own value, so receipt(report) is the unmodified
// receipt.
PreparedReport receipt(const Report &report, const QString &customer = QString())
{
    MemoryDataset dataset = receiptDataset(2);
    MemoryDataset named(dataset.name(), dataset.fieldNames());
    // The sample dataset is opened before its rows and values are read.
    dataset.open();
    for (int row = 0; row < dataset.rowCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < dataset.fieldNames().size(); ++field)
            values.append(dataset.value(row, field));
        if (!customer.isEmpty())
            values[CustomerField] = customer;
        named.appendRow(values);
    }
    LayoutEngine engine(report);
    engine.addDataset(&named);
    // The C locale keeps number formatting, and with it text widths, the same on every machine
    // running the test.
    engine.setLocale(QLocale::c());
    return engine.prepare();
}

const QString LongName = QStringLiteral("北京泓穆科技有限公司第一分公司驻上海市浦东新区陆家嘴金融贸易区办事处联络组");

// Finds the first object on page 0 whose text refers to the quoted customer field name, and
// returns -1 when no object does.
int customerObjectId(const Report &report)
{
    for (const Band &band : report.page(0).bands) {
        for (const ReportObject &object : band.objects) {
            if (object.text.contains(QStringLiteral("\"顾客名称\"")))
                return object.id;
        }
    }
    return -1;
}

} // namespace

void TestOverflow::plainReceiptFits()
{
    const Report report = defaultReceiptTemplate();
    const QList<Overflow> overflows = OverflowCheck::check(receipt(report), &report);
    // On failure the message lists every overflow as describe formats it, one per line.
    QVERIFY2(overflows.isEmpty(), qPrintable(OverflowCheck::describe(overflows).join(u'\n')));
}

void TestOverflow::longCustomerNameIsReported()
{
    const Report report = defaultReceiptTemplate();
    const QList<Overflow> overflows = OverflowCheck::check(receipt(report, LongName), &report);
    // Only the customer object may overflow; every other object must still fit with the long name
    // in place.
    QCOMPARE(overflows.size(), 1);
    QCOMPARE(overflows.first().objectId, customerObjectId(report));
    QCOMPARE(overflows.first().page, 0);
    QCOMPARE(overflows.first().text, LongName);
    const QStringList lines = OverflowCheck::describe(overflows);
    QCOMPARE(lines.size(), 1);
    // Overflow.page counts from 0 while the description counts from 1: page 0 reads as 第 1 页,
    // followed by the object's name and the start of the overflowing text.
    QVERIFY2(lines.first().startsWith(u"第 1 页，%1：“北京泓穆"_qs.arg(overflows.first().objectName)),
             qPrintable(lines.first()));
    QVERIFY(!overflows.first().objectName.isEmpty());
}

void TestOverflow::shrinkToFitPrintsSmaller()
{
    Report report = defaultReceiptTemplate();
    ReportObject *customer = report.object(customerObjectId(report));
    QVERIFY(customer);
    customer->style.shrinkToFit = true;
    // With shrinking turned on, the same long name no longer counts as an overflow.
    QVERIFY(OverflowCheck::check(receipt(report, LongName), &report).isEmpty());
    const double size = TextFit::printedPointSize(LongName, customer->style, customer->geometry.size());
    // The template prints this object at 10 pt, as the short-text check below shows, so the long
    // name must come out smaller but not below the minimum.
    QVERIFY2(size < 10 && size >= TextFit::MinimumPointSize, qPrintable(QString::number(size)));
    // The largest size that fits: half a point more does not.
    QVERIFY(!TextFit::fits(LongName, customer->style, size + TextFit::Step, customer->geometry.size()));
    // A text too long even at the smallest size still counts as overflowing.
    const PreparedReport tooLong = receipt(report, LongName.repeated(10));
    QCOMPARE(OverflowCheck::check(tooLong, &report).size(), 1);
    // A short text keeps its size.
    QCOMPARE(TextFit::printedPointSize(u"张三"_qs, customer->style, customer->geometry.size()), 10.0);
}

// Each row gives a text, its wrapping and point size, the box it must fit and whether it
// overflows.
void TestOverflow::boxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("fits") << u"12345.67"_qs << false << 10.0 << QSizeF(30, 5) << false;
    QTest::newRow("too wide unwrapped") << u"12345678901234567890"_qs << false << 10.0
                                        << QSizeF(20, 5) << true;
    // The same wrapped text overflows a box 5 high but fits one 15 high, so a wrapped text is
    // checked against the box's height as well.
    QTest::newRow("wraps into a second line") << u"很长的地址很长的地址很长的地址"_qs << true << 10.0
                                              << QSizeF(30, 5) << true;
    QTest::newRow("wraps and the box is tall enough") << u"很长的地址很长的地址很长的地址"_qs
                                                      << true << 10.0 << QSizeF(30, 15) << false;
    // A single character at 24 pt is taller than a box 5 high, so height alone can make a text
    // overflow.
    QTest::newRow("font taller than the box") << u"A"_qs << false << 24.0 << QSizeF(30, 5) << true;
    // Empty text is never reported, even in a zero-size box.
    QTest::newRow("empty never overflows") << QString() << false << 10.0 << QSizeF(0, 0) << false;
}

void TestOverflow::boxes()
{
    QFETCH(QString, text);
    QFETCH(bool, wordWrap);
    QFETCH(double, pointSize);
    QFETCH(QSizeF, box);
    QFETCH(bool, overflows);
    // Only wrapping and point size are set; every other style value stays at its default.
    TextStyle style;
    style.wordWrap = wordWrap;
    style.font.pointSize = pointSize;
    QCOMPARE(OverflowCheck::overflows(text, style, box), overflows);
}

// Objects reaching past the paper's edge, on a 241 × 93 mm form: a hundredth of a millimetre is
// the designer's precision, and a line's rectangle may be flat or run backwards.
void TestOverflow::offPaper_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("off");
    QTest::newRow("inside") << QRectF(10, 10, 50, 5) << false;
    QTest::newRow("on the edges exactly") << QRectF(0, 0, 241, 93) << false;
    // The rectangle starts 0.005 left of the paper and ends 0.005 past the right edge (−0.005 +
    // 241.01 = 241.005) and past the bottom, each within the hundredth allowed.
    QTest::newRow("within a hundredth") << QRectF(-0.005, 0, 241.01, 93.005) << false;
    // 200 + 42 = 242, so the rectangle ends one millimetre past the 241 mm wide paper.
    QTest::newRow("past the right edge") << QRectF(200, 10, 42, 5) << true;
    QTest::newRow("past the bottom") << QRectF(10, 90, 50, 5) << true;
    QTest::newRow("left of the paper") << QRectF(-2, 10, 50, 5) << true;
    QTest::newRow("above the paper") << QRectF(10, -0.5, 50, 5) << true;
    QTest::newRow("wholly off") << QRectF(300, 120, 10, 5) << true;
    QTest::newRow("flat line inside") << QRectF(10, 50, 200, 0) << false;
    // Width and height are negative, so the line spans x 30 to 230 and y 20 to 80, which lies
    // inside the paper.
    QTest::newRow("line drawn backwards inside") << QRectF(230, 80, -200, -60) << false;
    // The line spans x from −10 to 30, so its far end is off the paper even though its start point
    // is on it.
    QTest::newRow("line drawn backwards past the left edge") << QRectF(30, 80, -40, 0) << true;
}

void TestOverflow::offPaper()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, off);
    QCOMPARE(OverflowCheck::offPaper(rect, QSizeF(241, 93)), off);
}

QTEST_MAIN(TestOverflow)
#include "tst_overflow.moc"

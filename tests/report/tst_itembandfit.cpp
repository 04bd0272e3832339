// The item rows of a form's table and a master data band fitted to them.

#include "form/firstcharacter.h"
#include "form/formrows.h"
#include "form/itembandfit.h"
#include "report/bandplacement.h"
#include "report/page.h"

#include "core/error.h"

#include <QTest>

using namespace report;

Q_DECLARE_METATYPE(QList<report::FormRule>)

class TestItemBandFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsOfATable_data();
    void rowsOfATable();
    void bandAboveIsThePrintedOneBefore_data();
    void bandAboveIsThePrintedOneBefore();
    void bandFittedToTheRows();
    void footerMakesRoomForTheRows();
    void refusals_data();
    void refusals();
    void firstCharacterOfAWideOrAlignedText_data();
    void firstCharacterOfAWideOrAlignedText();
};

namespace {

FormRule horizontal(double y, double from, double to)
{
    return {Qt::Horizontal, y, from, to};
}

FormRule vertical(double x, double from, double to)
{
    return {Qt::Vertical, x, from, to};
}

// A table from x 10 to 210 with columns at 90, 120, 150, 180: a 6 mm heading row from y 20,
// then rows of the given heights, then a 9 mm totals row.
QList<FormRule> table(const QList<double> &heights, double top = 26.0)
{
    QList<FormRule> rules{horizontal(20, 10, 210), horizontal(top, 10, 210)};
    double y = top;
    for (double height : heights) {
        y += height;
        rules.append(horizontal(y, 10, 210));
    }
    rules.append(horizontal(y + 9, 10, 210));
    for (double x : {10.0, 90.0, 120.0, 150.0, 180.0, 210.0})
        rules.append(vertical(x, std::min(20.0, top), y + 9));
    return rules;
}

QList<double> repeated(double height, int count)
{
    return QList<double>(count, height);
}

ReportObject text(int id, const QRectF &geometry, const QString &name)
{
    ReportObject object = ReportObject::makeText(name, geometry, QStringLiteral("x"));
    object.id = id;
    return object;
}

Band band(int id, BandType type, double height, const QList<ReportObject> &objects = {})
{
    Band b;
    b.id = id;
    b.type = type;
    b.name = QStringLiteral("Band%1").arg(id);
    b.height = height;
    b.objects = objects;
    return b;
}

// A 241 x 93 mm page with 5 mm margins: title 16 mm, item band 5.5 mm with a field in the
// first and third column, page footer 16.5 mm with one field 2 mm below its top.
Page smallForm()
{
    Page page;
    page.paperSize = QSizeF(241, 93);
    page.margins = QMarginsF(5, 5, 5, 5);
    page.bands = {band(1, BandType::ReportTitle, 16),
                  band(2, BandType::MasterData, 5.5,
                       {text(10, QRectF(1, 0.2, 80, 5), QStringLiteral("Item")),
                        text(11, QRectF(116, 0.2, 28, 5), QStringLiteral("Quantity"))}),
                  band(3, BandType::PageFooter, 16.5,
                       {text(20, QRectF(1, 2, 60, 5), QStringLiteral("Total"))})};
    return page;
}

} // namespace

void TestItemBandFit::rowsOfATable_data()
{
    QTest::addColumn<QList<FormRule>>("rules");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("rows");       // -1: refused
    QTest::addColumn<double>("pitch");

    QTest::newRow("eight rows 7.5 mm apart") << table(repeated(7.5, 8)) << QPointF(50, 29) << 8
                                             << 8 << 7.5;
    // Rows found in a scan lie a few hundredths off; the pitch comes from the whole run.
    QTest::newRow("rules a little off") << table({7.52, 7.47, 7.53, 7.49, 7.5, 7.51, 7.48, 7.5})
                                        << QPointF(130, 27) << 8 << 8 << 7.5;
    QTest::newRow("more rows than lines: the lines asked for")
        << table(repeated(6, 12)) << QPointF(50, 29) << 8 << 8 << 6.0;
    QTest::newRow("six rows then the totals row") << table(repeated(7.5, 6)) << QPointF(50, 29)
                                                  << 8 << 6 << 7.5;
    QTest::newRow("one box, no table below") << QList<FormRule>{horizontal(10, 0, 100),
                                                                horizontal(16, 0, 100),
                                                                vertical(0, 10, 16),
                                                                vertical(100, 10, 16)}
                                             << QPointF(50, 12) << 8 << 1 << 6.0;
    QTest::newRow("fourth row taller") << table({7.5, 7.5, 7.5, 8.0, 7.5, 7.5, 7.5, 7.5})
                                       << QPointF(50, 29) << 8 << -1 << 0.0;
    QTest::newRow("second row shorter") << table({7.5, 7.0, 7.5, 7.5}) << QPointF(50, 29) << 8
                                        << -1 << 0.0;
    QTest::newRow("the rows drift apart") << table({7.5, 7.6, 7.7, 7.8}) << QPointF(50, 29) << 8
                                          << -1 << 0.0;
    QTest::newRow("no box") << table(repeated(7.5, 8)) << QPointF(230, 29) << 8 << -1 << 0.0;
}

void TestItemBandFit::rowsOfATable()
{
    QFETCH(QList<FormRule>, rules);
    QFETCH(QPointF, point);
    QFETCH(int, wanted);
    QFETCH(int, rows);
    QFETCH(double, pitch);
    const FormRows::Result result = FormRows::find(FormBoxes(rules), point, wanted);
    if (rows < 0) {
        QVERIFY(!result.ok());
        QVERIFY(!result.problem.isEmpty());
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.problem));
    QCOMPARE(result.table.rows, rows);
    QVERIFY2(qAbs(result.table.pitch - pitch) < 0.01, qPrintable(QString::number(result.table.pitch)));
    QVERIFY(result.table.firstRow.contains(point));
    QCOMPARE(result.table.top, result.table.firstRow.top());
}

void TestItemBandFit::bandAboveIsThePrintedOneBefore_data()
{
    QTest::addColumn<QList<int>>("types"); // BandType of each band in template order
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("above");

    using T = BandType;
    QTest::newRow("master under the title")
        << QList<int>{int(T::ReportTitle), int(T::MasterData), int(T::PageFooter)} << 1 << 0;
    QTest::newRow("master under a data header")
        << QList<int>{int(T::ReportTitle), int(T::DataHeader), int(T::MasterData)} << 2 << 1;
    // Page headers print first whatever their place in the template.
    QTest::newRow("first body band under the page header")
        << QList<int>{int(T::MasterData), int(T::PageHeader)} << 0 << 1;
    QTest::newRow("first band at the margin")
        << QList<int>{int(T::MasterData), int(T::PageFooter)} << 0 << -1;
    QTest::newRow("page footer") << QList<int>{int(T::MasterData), int(T::PageFooter)} << 1 << -1;
    QTest::newRow("summary under the master")
        << QList<int>{int(T::MasterData), int(T::PageFooter), int(T::ReportSummary)} << 2 << 0;
}

void TestItemBandFit::bandAboveIsThePrintedOneBefore()
{
    QFETCH(QList<int>, types);
    QFETCH(int, band);
    QFETCH(int, above);
    Page page;
    for (int i = 0; i < types.size(); ++i)
        page.bands.append(::band(i + 1, BandType(types[i]), 10));
    QCOMPARE(BandPlacement::bandAbove(page, band), above);
    if (above >= 0) {
        const QList<QRectF> rects = BandPlacement::firstPage(page);
        QCOMPARE(rects[above].bottom(), rects[band].top());
    }
}

void TestItemBandFit::bandFittedToTheRows()
{
    const Page page = smallForm();
    // Rows from y 24 at 7.5 mm, eight of them down to 84; the footer must start there.
    const QList<FormRule> rules = table(repeated(7.5, 8), 24.0);
    const FormRows::Result rows = FormRows::find(FormBoxes(rules), QPointF(50, 27), 8);
    QVERIFY2(rows.ok(), qPrintable(rows.problem));
    // Item put into its box at x 12; Quantity (page 121..149) covers most of 120..150.
    const ItemBandFit::Plan plan = ItemBandFit::plan(page, 2, rows.table, FormBoxes(rules), 10, 12.0);

    Page fitted = page;
    for (const auto &[id, height] : plan.bandHeights)
        fitted.bands[fitted.indexOfBand(id)].height = height;
    for (Band &b : fitted.bands) {
        for (ReportObject &object : b.objects)
            object.geometry = plan.geometries.value(object.id, object.geometry);
    }
    const QList<QRectF> placed = BandPlacement::firstPage(fitted);
    QCOMPARE(placed[1].top(), 24.0); // the title grew from 16 to 19 mm
    QCOMPARE(fitted.bands[1].height, 7.5);
    // Each field in its column's first-row box, less the padding (page mm).
    const auto onPage = [&](int band, int object) {
        return fitted.bands[band].objects[object].geometry.translated(placed[band].topLeft());
    };
    QCOMPARE(onPage(1, 0), FormBoxes::fitInside(QRectF(QPointF(10, 24), QPointF(90, 31.5))));
    QCOMPARE(onPage(1, 1), FormBoxes::fitInside(QRectF(QPointF(120, 24), QPointF(150, 31.5))));
    QVERIFY(plan.unfitted.isEmpty());
    // The eight rows fit above the footer, whose field stays where it was on the page.
    QVERIFY(placed[2].top() >= 24 + 8 * 7.5 - 1e-9);
    // The footer's field was at 73.5 mm, where the table now runs: it goes to the footer's top.
    QCOMPARE(onPage(2, 0).top(), placed[2].top());
}

void TestItemBandFit::footerMakesRoomForTheRows()
{
    // A footer field below where the table ends keeps its place on the page; one above it goes
    // to the footer's new top.
    Page page = smallForm();
    page.bands[2].objects.append(text(21, QRectF(1, 14, 60, 2), QStringLiteral("Remark")));
    const QList<FormRule> rules = table(repeated(7.5, 8), 24.0);
    const FormRows::Result rows = FormRows::find(FormBoxes(rules), QPointF(50, 27), 8);
    page.bands[1].objects.clear();
    const ItemBandFit::Plan plan = ItemBandFit::plan(page, 2, rows.table, FormBoxes(rules), -1, 0);
    const QList<QRectF> before = BandPlacement::firstPage(page);
    double footerHeight = page.bands[2].height;
    for (const auto &[id, height] : plan.bandHeights) {
        if (id == 3)
            footerHeight = height;
    }
    QCOMPARE(footerHeight, 88.0 - 84.0);
    const double newTop = 84.0;
    const QRectF total = plan.geometries.value(20, page.bands[2].objects[0].geometry);
    const QRectF remark = plan.geometries.value(21, page.bands[2].objects[1].geometry);
    QCOMPARE(total.top(), 0.0); // was at 73.5 on the page, above the table's end
    QCOMPARE(remark.top() + newTop, before[2].top() + 14); // 85.5 mm on the page, as before
}

void TestItemBandFit::refusals_data()
{
    QTest::addColumn<int>("firstBandType");
    QTest::addColumn<double>("tableTop");
    QTest::addColumn<int>("bandId");

    // The table's first row above the title's own top.
    QTest::newRow("first row above the band above") << int(BandType::ReportTitle) << 4.0 << 2;
    // No band above the item band: its top is the margin.
    QTest::newRow("nothing above the band") << int(BandType::PageFooter) << 24.0 << 2;
    // A title is no item band.
    QTest::newRow("not a master data band") << int(BandType::ReportTitle) << 24.0 << 1;
    // Eight rows of 7.5 mm from 40 mm end beyond the printable 88 mm.
    QTest::newRow("table beyond the printable area") << int(BandType::ReportTitle) << 40.0 << 2;
}

void TestItemBandFit::refusals()
{
    QFETCH(int, firstBandType);
    QFETCH(double, tableTop);
    QFETCH(int, bandId);
    Page page = smallForm();
    page.bands[0].type = BandType(firstBandType);
    const QList<FormRule> rules = table(repeated(7.5, 8), tableTop);
    const FormRows::Result rows = FormRows::find(FormBoxes(rules), QPointF(50, tableTop + 3), 8);
    QVERIFY2(rows.ok(), qPrintable(rows.problem));
    try {
        ItemBandFit::plan(page, bandId, rows.table, FormBoxes(rules), 10, 50);
        QFAIL("fitted");
    } catch (const Error &error) {
        QVERIFY(!error.message().isEmpty());
    }
}

void TestItemBandFit::firstCharacterOfAWideOrAlignedText_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");
    QTest::addColumn<QRectF>("expected"); // where the point must lie

    const QRectF wide(20, 10, 210, 5);
    QTest::newRow("wide left-aligned field: at its start")
        << wide << int(HAlign::Left) << int(VAlign::Top) << QRectF(20, 10, 4, 3);
    QTest::newRow("right-aligned: near the right end")
        << wide << int(HAlign::Right) << int(VAlign::Top) << QRectF(190, 10, 40, 3);
    QTest::newRow("centred: near the middle")
        << wide << int(HAlign::Center) << int(VAlign::Center) << QRectF(100, 11, 25, 3);
    QTest::newRow("bottom-aligned in a tall box")
        << QRectF(0, 0, 50, 30) << int(HAlign::Left) << int(VAlign::Bottom) << QRectF(0, 26, 4, 4);
}

void TestItemBandFit::firstCharacterOfAWideOrAlignedText()
{
    QFETCH(QRectF, box);
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);
    QFETCH(QRectF, expected);
    TextStyle style;
    style.hAlign = HAlign(hAlign);
    style.vAlign = VAlign(vAlign);
    const QPointF point = FirstCharacter::of(box, style, QStringLiteral("«顾客名称»"));
    QVERIFY2(expected.contains(point),
             qPrintable(QStringLiteral("%1, %2").arg(point.x()).arg(point.y())));
    QVERIFY(box.contains(point));
}

QTEST_MAIN(TestItemBandFit)
#include "tst_itembandfit.moc"

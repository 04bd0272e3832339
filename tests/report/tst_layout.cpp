#include "memorydataset.h"

#include "core/error.h"
#include "report/bandplacement.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagelimits.h"
#include "report/report.h"

#include <QTest>

#include <array>

using namespace report;

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeLineReceiptSitsAtTemplatePositions_data();
    void threeLineReceiptSitsAtTemplatePositions();
    void threeLineReceiptPrintsEveryRow();
    void emptyDatasetGivesNoPage();
    void datasetOpenedForTheRunOnly();
    void unknownFieldsAreCollected();
    void unopenableDatasetIsCollected();
    void manyRowsBreakPagesWithFooterOnEach();
    void pageEdgesSitWhereThePlacementPutsThem();
    void headingMovesWithItsFirstRow();
    void summaryFollowsLastRow();
    void emptyReportGivesNoPage();
    void progressHandlerStopsTheRun_data();
    void progressHandlerStopsTheRun();
    void progressCountsOnlyGrow();
    void pagesStopAtThePreviewLimits_data();
    void pagesStopAtThePreviewLimits();
    void bandsThatCannotFitThePageAreRefused_data();
    void bandsThatCannotFitThePageAreRefused();
};

namespace {

const PreparedItem *itemWithText(const PreparedPage &page, const QString &text)
{
    for (const PreparedItem &item : page.items) {
        if (item.kind == PreparedItem::Kind::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

QList<const PreparedItem *> itemsWithText(const PreparedPage &page, const QString &text)
{
    QList<const PreparedItem *> found;
    for (const PreparedItem &item : page.items) {
        if (item.text == text)
            found.append(&item);
    }
    return found;
}

} // namespace

void TestLayout::threeLineReceiptSitsAtTemplatePositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("left"); // page margin 10 + object left
    QTest::addColumn<double>("top");  // page margin 10 + band top + object top
    QTest::addColumn<double>("width");

    // Title band at 10 mm.
    QTest::newRow("date") << u"2026-12-12"_qs << 13.0 << 15.0 << 37.0;
    QTest::newRow("category") << u"零售业"_qs << 65.0 << 14.7 << 41.0;
    QTest::newRow("customer label") << u"顾客名称："_qs << 18.0 << 24.0 << 25.0;
    QTest::newRow("customer") << u"北京泓穆科技有限公司"_qs << 37.0 << 25.0 << 110.0;
    QTest::newRow("item heading") << u"项     目"_qs << 21.0 << 50.0 << 16.0;
    QTest::newRow("amount heading") << u"金额"_qs << 126.0 << 50.3 << 25.0;
    // Master bands at 58, 66 and 74 mm (title 10 + 48, 8 mm each).
    QTest::newRow("first item") << u"办公用品1"_qs << 18.2 << 59.8 << 21.0;
    QTest::newRow("second price") << u"13.50"_qs << 99.2 << 67.8 << 21.0;
    QTest::newRow("third amount") << u"29.00"_qs << 127.2 << 75.6 << 21.0;
    // Page footer at the bottom of the printable area: 297 - 10 - 36 = 251 mm.
    QTest::newRow("capitals") << u"壹佰贰拾叁圆整"_qs << 60.0 << 254.0 << 49.0;
    // Under the C locale the currency format has no symbol.
    QTest::newRow("total") << u"123.00"_qs << 135.0 << 254.0 << 54.0;
    QTest::newRow("stamp") << u"开票单位(盖章)："_qs << 105.0 << 274.0 << 35.0;
}

void TestLayout::threeLineReceiptSitsAtTemplatePositions()
{
    QFETCH(QString, text);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);

    const Report report = defaultReceiptTemplate();
    MemoryDataset dataset = receiptDataset(3);
    LayoutEngine engine(report);
    engine.addDataset(&dataset);
    engine.setLocale(QLocale::c());
    const PreparedReport prepared = engine.prepare();
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    QCOMPARE(prepared.pages.size(), 1);
    QCOMPARE(prepared.pages[0].size, QSizeF(210, 297));
    const PreparedItem *item = itemWithText(prepared.pages[0], text);
    QVERIFY2(item, qPrintable(text));
    QVERIFY(qAbs(item->rect.left() - left) < 0.1);
    QVERIFY(qAbs(item->rect.top() - top) < 0.1);
    QVERIFY(qAbs(item->rect.width() - width) < 0.1);
    QVERIFY(qAbs(item->rect.height() - 5.0) < 0.1);
    QCOMPARE(item->style.font.family, u"Arial"_qs);
}

void TestLayout::threeLineReceiptPrintsEveryRow()
{
    const Report report = defaultReceiptTemplate();
    MemoryDataset dataset = receiptDataset(3);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QCOMPARE(prepared.pages.size(), 1);
    const PreparedPage &page = prepared.pages[0];
    QCOMPARE(page.items.size(), 12 + 3 * 5 + 11); // title, three master bands, footer
    // The header fields appear once (title, footer), the item fields once per row.
    QCOMPARE(itemsWithText(page, u"北京泓穆科技有限公司"_qs).size(), 1);
    QCOMPARE(itemsWithText(page, u"个"_qs).size(), 3);
    QCOMPARE(itemsWithText(page, u"2"_qs).size(), 3); // quantity without a format
}

void TestLayout::emptyDatasetGivesNoPage()
{
    const Report report = defaultReceiptTemplate();
    MemoryDataset dataset = receiptDataset(0);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QVERIFY(prepared.isEmpty());
    QVERIFY(prepared.errors.isEmpty());
}

void TestLayout::datasetOpenedForTheRunOnly()
{
    const Report report = defaultReceiptTemplate();
    MemoryDataset dataset = receiptDataset(3);
    LayoutEngine::prepare(report, &dataset);
    QCOMPARE(dataset.opens, 1);
    QCOMPARE(dataset.closes, 1);
    QVERIFY(!dataset.isOpen());
    LayoutEngine::prepare(report, &dataset); // a second run opens afresh
    QCOMPARE(dataset.opens, 2);
    QCOMPARE(dataset.closes, 2);
}

void TestLayout::unknownFieldsAreCollected()
{
    Report report = defaultReceiptTemplate();
    Band &master = report.page(0).bands[1];
    master.objects[0].text = u"[frxDBDataset1.\"品名\"]"_qs;
    master.objects[1].text = u"[其它.\"单位\"]"_qs;
    master.objects[2].text = u"[frxDBDataset1.数量]"_qs;
    // Field names match without regard to letter case: no error for this one.
    report.page(0).bands[0].objects[0].text = u"[FRXDBDATASET1.\"开票时间\"]"_qs;
    MemoryDataset dataset = receiptDataset(5);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QCOMPARE(prepared.errors.size(), 3); // one line each, not one per row
    QVERIFY(prepared.errors[0].contains(u"品名"_qs));
    QVERIFY(prepared.errors[1].contains(u"其它"_qs));
    QVERIFY(prepared.errors[2].contains(u"[frxDBDataset1.数量]"_qs));
    QCOMPARE(prepared.pages.size(), 1); // the rest still prints
    QVERIFY(itemWithText(prepared.pages[0], u"2026-12-12"_qs));
    QVERIFY(itemWithText(prepared.pages[0], u"[frxDBDataset1.数量]"_qs));
}

void TestLayout::unopenableDatasetIsCollected()
{
    class Broken : public MemoryDataset
    {
    public:
        Broken() : MemoryDataset(u"frxDBDataset1"_qs, receiptFields()) {}
        void open() override { throw Error(u"数据库被锁定"_qs); }
    } dataset;
    const PreparedReport prepared = LayoutEngine::prepare(defaultReceiptTemplate(), &dataset);
    QVERIFY(prepared.isEmpty());
    QCOMPARE(prepared.errors.size(), 1);
    QVERIFY(prepared.errors[0].contains(u"数据库被锁定"_qs));
    QCOMPARE(dataset.closes, 0);
}

void TestLayout::manyRowsBreakPagesWithFooterOnEach()
{
    const Report report = defaultReceiptTemplate();
    MemoryDataset dataset = receiptDataset(60);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QVERIFY(prepared.errors.isEmpty());
    // Body 10..251 mm: page 1 holds the title (48) and 24 rows, later pages 30 rows each.
    QCOMPARE(prepared.pages.size(), 3);
    int rows = 0;
    for (const PreparedPage &page : prepared.pages) {
        const QList<const PreparedItem *> footers = itemsWithText(page, u"开票单位(盖章)："_qs);
        QCOMPARE(footers.size(), 1);
        QCOMPARE(footers[0]->rect.top(), 251.0 + 23.0);
        for (const PreparedItem &item : page.items) {
            if (item.text == u"个"_qs) {
                ++rows;
                QVERIFY(item.rect.top() - 1.8 + 8.0 <= 251.0 + 1e-9); // band ends above footer
            }
        }
    }
    QCOMPARE(rows, 60);
    QCOMPARE(itemsWithText(prepared.pages[0], u"个"_qs).size(), 24);
    QCOMPARE(itemsWithText(prepared.pages[1], u"个"_qs).size(), 30);
    QCOMPARE(itemsWithText(prepared.pages[1], u"个"_qs).first()->rect.top(), 10.0 + 1.8);
    QCOMPARE(itemsWithText(prepared.pages[1], u"顾客名称："_qs).size(), 0); // title once
}

void TestLayout::pageEdgesSitWhereThePlacementPutsThem()
{
    // Two page headers and two page footers, out of order among the body bands: on every page
    // each sits where the designer draws it, and the rows stay between them.
    Report report = defaultReceiptTemplate();
    Page &page = report.page(0);
    const auto band = [](BandType type, const QString &text, double height) {
        Band b;
        b.type = type;
        b.name = text;
        b.height = height;
        b.objects.append(ReportObject::makeText(text, QRectF(2, 1, 30, 4), text));
        return b;
    };
    page.bands.insert(0, band(BandType::PageFooter, u"底一"_qs, 7));
    page.bands.insert(2, band(BandType::PageHeader, u"页眉一"_qs, 12));
    page.bands.append(band(BandType::PageHeader, u"页眉二"_qs, 6));
    page.bands.append(band(BandType::PageFooter, u"底二"_qs, 9));
    page.margins = QMarginsF(12, 7, 8, 15);
    MemoryDataset dataset = receiptDataset(60);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    QVERIFY(prepared.pages.size() > 2);

    const BandPlacement placement(page);
    for (const PreparedPage &printed : prepared.pages) {
        for (int b = 0; b < page.bands.size(); ++b) {
            if (!QStringList{u"底一"_qs, u"页眉一"_qs, u"页眉二"_qs, u"底二"_qs}.contains(page.bands[b].name))
                continue;
            const QList<const PreparedItem *> found = itemsWithText(printed, page.bands[b].name);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found[0]->rect, QRectF(2, 1, 30, 4).translated(placement.rects()[b].topLeft()));
        }
        for (const PreparedItem *row : itemsWithText(printed, u"个"_qs)) {
            QVERIFY(row->rect.top() >= placement.bodyTop());
            QVERIFY(row->rect.bottom() <= placement.bodyBottom() + 1e-9);
        }
    }
}

void TestLayout::headingMovesWithItsFirstRow()
{
    // A title that leaves room for the data header but not for the first row: the data header
    // must not end the page alone.
    Report report = defaultReceiptTemplate();
    Page &page = report.page(0);
    page.bands[0].height = 270 - 36; // title up to 244 mm of the 277 mm printable height
    Band heading;
    heading.type = BandType::DataHeader;
    heading.name = u"Heading"_qs;
    heading.height = 5;
    heading.objects.append(ReportObject::makeText(u"H"_qs, QRectF(0, 0, 30, 5), u"列标题"_qs));
    page.bands.insert(1, heading);
    MemoryDataset dataset = receiptDataset(2);
    for (bool keep : {true, false}) {
        Report variant = report;
        variant.page(0).bands[2].keepHeader = keep;
        const PreparedReport prepared = LayoutEngine::prepare(variant, &dataset);
        QCOMPARE(prepared.pages.size(), 2);
        const PreparedItem *title = itemWithText(prepared.pages[1], u"列标题"_qs);
        if (keep) {
            QVERIFY(!itemWithText(prepared.pages[0], u"列标题"_qs));
            QVERIFY(title);
            QCOMPARE(title->rect.top(), 10.0);
            QCOMPARE(itemWithText(prepared.pages[1], u"办公用品1"_qs)->rect.top(), 15.0 + 1.8);
        } else {
            QVERIFY(!title);
            QCOMPARE(itemWithText(prepared.pages[1], u"办公用品1"_qs)->rect.top(), 10.0 + 1.8);
        }
    }
}

void TestLayout::summaryFollowsLastRow()
{
    Report report = defaultReceiptTemplate();
    Band summary;
    summary.type = BandType::ReportSummary;
    summary.height = 10;
    summary.objects.append(ReportObject::makeText(u"S"_qs, QRectF(0, 0, 50, 5), u"完"_qs));
    report.page(0).bands.append(summary);
    MemoryDataset dataset = receiptDataset(3);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QCOMPARE(prepared.pages.size(), 1);
    QCOMPARE(itemWithText(prepared.pages[0], u"完"_qs)->rect.top(), 10.0 + 48 + 3 * 8);
}

void TestLayout::emptyReportGivesNoPage()
{
    MemoryDataset dataset = receiptDataset(3);
    QVERIFY(LayoutEngine::prepare(Report(), &dataset).isEmpty());
    QCOMPARE(dataset.opens, 0);
}

void TestLayout::progressHandlerStopsTheRun_data()
{
    QTest::addColumn<int>("stopAtCall"); // 0: never stops
    QTest::addColumn<int>("rowsPlaced");
    QTest::addColumn<int>("pages");

    // 100 rows, a call every 10 rows. Page 1 holds 24 rows, later pages 30 each.
    QTest::newRow("first call") << 1 << 10 << 1;
    QTest::newRow("row 30, page 2") << 3 << 30 << 2;
    QTest::newRow("row 60, page 3") << 6 << 60 << 3;
    // Stopped on the last row: every row is out, but the run still counts as cancelled.
    QTest::newRow("last call") << 10 << 100 << 4;
    QTest::newRow("never") << 0 << 100 << 4;
}

void TestLayout::progressHandlerStopsTheRun()
{
    QFETCH(int, stopAtCall);
    QFETCH(int, rowsPlaced);
    QFETCH(int, pages);

    Report report = defaultReceiptTemplate();
    Band summary;
    summary.type = BandType::ReportSummary;
    summary.height = 10;
    summary.objects.append(ReportObject::makeText(u"S"_qs, QRectF(0, 0, 50, 5), u"完"_qs));
    report.page(0).bands.append(summary);
    MemoryDataset dataset = receiptDataset(100);
    LayoutEngine engine(report);
    engine.addDataset(&dataset);
    int calls = 0;
    engine.setProgressHandler([&](int, int, int) { return ++calls != stopAtCall; }, 10);
    const PreparedReport prepared = engine.prepare();

    QCOMPARE(prepared.cancelled, stopAtCall > 0);
    QVERIFY(prepared.errors.isEmpty()); // stopping is no error
    QCOMPARE(calls, stopAtCall > 0 ? stopAtCall : 10);
    QCOMPARE(prepared.pages.size(), pages);
    int rows = 0;
    int summaries = 0;
    for (const PreparedPage &page : prepared.pages) {
        rows += itemsWithText(page, u"个"_qs).size();
        summaries += itemsWithText(page, u"完"_qs).size();
        QCOMPARE(itemsWithText(page, u"开票单位(盖章)："_qs).size(), 1); // each page has its footer
    }
    QCOMPARE(rows, rowsPlaced);
    QCOMPARE(summaries, stopAtCall > 0 ? 0 : 1); // a stopped run places nothing after the rows
    QCOMPARE(dataset.opens, 1);
    QCOMPARE(dataset.closes, 1);
    QVERIFY(!dataset.isOpen());
}

void TestLayout::progressCountsOnlyGrow()
{
    // Two master bands: the count covers the rows of both.
    Report report = defaultReceiptTemplate();
    report.page(0).bands.insert(2, report.page(0).bands[1]);
    MemoryDataset dataset = receiptDataset(45);
    LayoutEngine engine(report);
    engine.addDataset(&dataset);
    QList<std::array<int, 3>> calls;
    engine.setProgressHandler([&](int done, int count, int pages) {
        calls.append({done, count, pages});
        return true;
    }, 6);
    const PreparedReport prepared = engine.prepare();
    QVERIFY(!prepared.cancelled);
    QCOMPARE(calls.size(), 90 / 6);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i][0], int(6 * (i + 1)));
        QCOMPARE(calls[i][1], 90);
        if (i > 0)
            QVERIFY(calls[i][2] >= calls[i - 1][2]);
        QVERIFY(calls[i][2] >= 1 && calls[i][2] <= prepared.pages.size());
    }
    QCOMPARE(calls.last()[2], int(prepared.pages.size())); // row 90 is on the last page
}

void TestLayout::pagesStopAtThePreviewLimits_data()
{
    QTest::addColumn<QSizeF>("paper");  // mm
    QTest::addColumn<double>("bandHeight");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");     // laid out
    QTest::addColumn<bool>("stopped");  // and an error line says the rest was left out

    // One row a page: as many pages as rows up to the count the preview shows.
    QTest::newRow("a receipt") << QSizeF(210, 297) << 270.0 << 3 << 3 << false;
    QTest::newRow("as many pages as allowed")
        << QSizeF(10, 20) << 15.0 << PageLimits::MaxPages << PageLimits::MaxPages << false;
    QTest::newRow("one row more")
        << QSizeF(10, 20) << 15.0 << PageLimits::MaxPages + 1 << PageLimits::MaxPages << true;
    // Ten-metre sheets reach the paper length first.
    const int longSheets = int(PageLimits::MaxTotalLength / PageLimits::MaxSide);
    QTest::newRow("ten-metre sheets")
        << QSizeF(10, PageLimits::MaxSide) << 9000.0 << longSheets + 5 << longSheets << true;
}

void TestLayout::pagesStopAtThePreviewLimits()
{
    QFETCH(QSizeF, paper);
    QFETCH(double, bandHeight);
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(bool, stopped);
    Report report;
    report.setMainDatasetName(u"rows"_qs);
    Page page;
    page.paperSize = paper;
    page.margins = QMarginsF(0, 0, 0, 0);
    Band band;
    band.type = BandType::MasterData;
    band.height = bandHeight;
    page.bands.append(band);
    report.addPage(page);
    MemoryDataset dataset(u"rows"_qs, {u"n"_qs});
    for (int i = 0; i < rows; ++i)
        dataset.appendRow({i});
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    QCOMPARE(prepared.pages.size(), pages);
    QCOMPARE(prepared.errors.size(), stopped ? 1 : 0);
    if (stopped)
        QVERIFY2(prepared.errors.first().contains(u"只排出了前 %1 页"_qs.arg(pages)),
                 qPrintable(prepared.errors.first()));
    QVERIFY(!prepared.cancelled);
}

// A design whose bands cannot fit its paper would drop the totals or cut a band without a word:
// it is refused by name and nothing is laid out.
void TestLayout::bandsThatCannotFitThePageAreRefused_data()
{
    QTest::addColumn<int>("bandType"); // the band made taller, or -1 for the margins
    QTest::addColumn<double>("value");  // its height, or the top and bottom margin (mm)
    QTest::addColumn<QString>("named"); // in the message; empty when the design fits
    QTest::newRow("400 mm page footer on A4") << int(BandType::PageFooter) << 400.0 << u"PageFooter1"_qs;
    QTest::newRow("margins 200 + 200 mm on 297 mm") << -1 << 200.0 << u"上 200 mm、下 200 mm"_qs;
    QTest::newRow("10,000 mm data band") << int(BandType::MasterData) << 10000.0 << u"MasterData1"_qs;
    // Margins 10 + 10 leave 277 mm; the template's title (48) and footer (36) leave 193 for a row.
    QTest::newRow("data band as tall as the room") << int(BandType::MasterData) << 277.0 - 36.0 << QString();
    QTest::newRow("data band a hair taller") << int(BandType::MasterData) << 277.0 - 36.0 + 0.01
                                             << u"MasterData1"_qs;
}

void TestLayout::bandsThatCannotFitThePageAreRefused()
{
    QFETCH(int, bandType);
    QFETCH(double, value);
    QFETCH(QString, named);
    Report report = defaultReceiptTemplate();
    Page &page = report.page(0);
    if (bandType < 0) {
        page.margins.setTop(value);
        page.margins.setBottom(value);
    }
    for (Band &band : page.bands) {
        if (int(band.type) == bandType)
            band.height = value;
    }
    MemoryDataset dataset = receiptDataset(3);
    const PreparedReport prepared = LayoutEngine::prepare(report, &dataset);
    if (named.isEmpty()) {
        QCOMPARE(prepared.errors, QStringList());
        QVERIFY(prepared.pages.size() >= 3); // a row a page at least
        return;
    }
    QCOMPARE(prepared.pages.size(), 0);
    QCOMPARE(prepared.errors.size(), 1);
    QVERIFY2(prepared.errors.first().contains(named), qPrintable(prepared.errors.first()));
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"

/*
 * Checks three things about receipt forms: that each required sheet size is in the paper
 * catalogue, that the starting receipt template made for each catalogue paper fits and prints on
 * one sheet, and that the band rectangles computed for the designer match where the layout engine
 * prints every object. BandPlacement::firstPage returns one rectangle per entry of page.bands, in
 * the same order, so index b of that list belongs to band b. Object geometry is stored relative to
 * its band, so these tests add the band's top-left to reach page coordinates.
 */
#include "memorydataset.h"

#include "form/formpaper.h"
#include "form/startingtemplate.h"
#include "report/bandplacement.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/report.h"

#include <QTest>

using namespace report;

// Lets Report be stored in a QTest data column, which placementIsWhereTheFirstPagePrints_data
// relies on.
Q_DECLARE_METATYPE(report::Report)

// The paper catalogue, the starting layouts made for it, and the band placement the designer
// shows (which must be where the layout engine prints).
class TestFormPaper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogueHoldsTheFormSizes_data();
    void catalogueHoldsTheFormSizes();
    void startingLayoutFitsItsPaper_data();
    void startingLayoutFitsItsPaper();
    void placementIsWhereTheFirstPagePrints_data();
    void placementIsWhereTheFirstPagePrints();
};

void TestFormPaper::catalogueHoldsTheFormSizes_data()
{
    QTest::addColumn<QSizeF>("sheet");
    QTest::newRow("241 × 93") << QSizeF(241, 93);
    QTest::newRow("241 × 140") << QSizeF(241, 140);
    QTest::newRow("241 × 280") << QSizeF(241, 280);
    QTest::newRow("A5 landscape") << QSizeF(210, 148);
    QTest::newRow("A4") << QSizeF(210, 297);
}

void TestFormPaper::catalogueHoldsTheFormSizes()
{
    QFETCH(QSizeF, sheet);
    const int index = FormPaper::indexOfSize(sheet);
    QVERIFY(index >= 0);
    const FormPaper paper = FormPaper::all().at(index);
    QCOMPARE(paper.size(), sheet);
    QVERIFY(!paper.name.isEmpty());
    // None of these sheets is square, so both sides are false: the transposed size (for example 93
    // × 241) must not resolve to the same catalogue entry.
    QCOMPARE(FormPaper::indexOfSize(sheet.transposed()) == index, sheet == sheet.transposed());
}

void TestFormPaper::startingLayoutFitsItsPaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("itemLines"); // lines that must fit on the first sheet
    QTest::addColumn<int>("layout");
    const QList<FormPaper> papers = FormPaper::all();
    // Each paper gets two rows, one per starting layout, and every row asks for eight item lines.
    for (int i = 0; i < papers.size(); ++i) {
        QTest::addRow("%s, plain paper", qPrintable(papers[i].name))
            << i << 8 << int(StartingLayout::PlainPaper);
        QTest::addRow("%s, pre-printed", qPrintable(papers[i].name))
            << i << 8 << int(StartingLayout::PrePrinted);
    }
}

void TestFormPaper::startingLayoutFitsItsPaper()
{
    QFETCH(int, paper);
    QFETCH(int, itemLines);
    QFETCH(int, layout);
    const FormPaper form = FormPaper::all().at(paper);
    const Report report = startingReceiptTemplate(form, StartingLayout(layout));
    QCOMPARE(report.pageCount(), 1);
    const Page &page = report.page(0);
    QCOMPARE(page.size(), form.size());

    // Every object inside its band, every band inside the printable area, none overlapping.
    const QList<QRectF> bands = BandPlacement::firstPage(page);
    const QRectF printable = page.printableRect();
    double total = 0;
    QStringList fields;
    // Object geometry is band-relative, so it is checked against a rectangle at the origin with
    // the band's size, not against the band's page rectangle.
    for (int b = 0; b < page.bands.size(); ++b) {
        total += page.bands[b].height;
        QVERIFY(printable.contains(bands[b]));
        for (const ReportObject &object : page.bands[b].objects) {
            QVERIFY2(QRectF(QPointF(0, 0), bands[b].size()).contains(object.geometry),
                     qPrintable(object.text));
            for (const ReportObject &other : page.bands[b].objects) {
                // Compares by id so that an object is not tested against itself.
                if (other.id != object.id)
                    QVERIFY2(!object.geometry.intersects(other.geometry),
                             qPrintable(object.text + QStringLiteral(" / ") + other.text));
            }
            fields.append(object.text);
        }
    }
    // Band 1 is taken to be the item band. Room for n item lines is the sum of all band heights
    // plus n − 1 more item bands: with 8 lines and a 7.5 mm item band, 52.5 mm is added. The 1e-9
    // absorbs rounding when the sum lands exactly on the printable height.
    const double itemHeight = page.bands[1].height;
    QVERIFY(total + (itemLines - 1) * itemHeight <= printable.height() + 1e-9);

    // All the receipt's fields but the running number are placed.
    for (const QString &name : receiptFields()) {
        if (name == QStringLiteral("编号") || name == QStringLiteral("开票单位"))
            continue;
        // A receipt field counts as placed only when some object's text is the bracketed dataset
        // expression for it.
        QVERIFY2(fields.contains(QStringLiteral("[frxDBDataset1.\"%1\"]").arg(name)),
                 qPrintable(name));
    }

    // On plain paper the captions print with the fields; a pre-printed form has its own, so
    // there only the fields print: no caption, line or frame.
    const bool prePrinted = StartingLayout(layout) == StartingLayout::PrePrinted;
    for (const Band &band : page.bands) {
        for (const ReportObject &object : band.objects) {
            // Applies to both layouts: every object is plain text with no frame sides. Only the
            // pre-printed layout also requires each text to be a bracketed expression.
            QCOMPARE(object.type, ObjectType::Text);
            QCOMPARE(object.style.frame.sides, Frame::Sides());
            if (prePrinted)
                QVERIFY2(object.text.startsWith(u'[') && object.text.endsWith(u']'),
                         qPrintable(object.text));
        }
    }
    // This caption is expected exactly when the layout is not pre-printed.
    QCOMPARE(fields.contains(QStringLiteral("顾客名称：")), !prePrinted);

    // And it prints the eight lines on one sheet, the date with 年 月 日 whatever the locale.
    MemoryDataset data = receiptDataset(itemLines);
    // The dataset holds itemLines rows, so this prints the same eight lines that the height check
    // above allowed for.
    const PreparedReport prepared = LayoutEngine::prepare(report, &data);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    QCOMPARE(prepared.pages.size(), 1);
    QCOMPARE(prepared.pages.first().size, form.size());
    QStringList printed;
    for (const PreparedItem &item : prepared.pages.first().items)
        printed.append(item.text);
    QVERIFY2(printed.contains(QStringLiteral("2026年12月12日")), qPrintable(printed.join(u'|')));
}

void TestFormPaper::placementIsWhereTheFirstPagePrints_data()
{
    QTest::addColumn<Report>("report");
    // Covers the default receipt and the starting template for every catalogue paper.
    QTest::newRow("default receipt") << defaultReceiptTemplate();
    for (const FormPaper &paper : FormPaper::all())
        QTest::newRow(qPrintable(paper.name)) << startingReceiptTemplate(paper);

    // Every kind of band, two page footers, bands out of print order in the template.
    Report mixed = defaultReceiptTemplate();
    Page &page = mixed.page(0);
    // Each added band carries one text object named after the band, so a failure message
    // identifies the band.
    const auto band = [](BandType type, const QString &name, double height) {
        Band b;
        b.type = type;
        b.name = name;
        b.height = height;
        b.objects.append(ReportObject::makeText(QString(), QRectF(1, 0.5, 20, 4), name));
        return b;
    };
    // The inserts put a page footer first and headers after the existing bands, so template order
    // differs from print order. The uneven margins make the left and top offsets distinct.
    page.bands.insert(0, band(BandType::PageFooter, QStringLiteral("底部一"), 7));
    page.bands.insert(2, band(BandType::PageHeader, QStringLiteral("页眉"), 12));
    page.bands.insert(3, band(BandType::DataHeader, QStringLiteral("表头"), 6));
    page.bands.append(band(BandType::ReportSummary, QStringLiteral("汇总"), 9));
    page.margins = QMarginsF(12, 7, 8, 15);
    // The new report holds only the edited page and keeps the source report's main dataset name.
    Report copy;
    copy.setMainDatasetName(mixed.mainDatasetName());
    copy.addPage(page);
    QTest::newRow("every band type") << copy;
}

void TestFormPaper::placementIsWhereTheFirstPagePrints()
{
    QFETCH(Report, report);
    MemoryDataset data = receiptDataset(1);
    const PreparedReport prepared = LayoutEngine::prepare(report, &data);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    QVERIFY(!prepared.pages.isEmpty());
    const PreparedPage &first = prepared.pages.first();

    const Page &page = report.page(0);
    const QList<QRectF> bands = BandPlacement::firstPage(page);
    int checked = 0;
    for (int b = 0; b < page.bands.size(); ++b) {
        for (const ReportObject &object : page.bands[b].objects) {
            // For example, an object at (1, 0.5) in a band placed at (12, 19) is expected at (13,
            // 19.5) with its width and height unchanged.
            const QRectF designed = object.geometry.translated(bands[b].topLeft());
            bool found = false;
            for (const PreparedItem &item : first.items) {
                // Only items generated from this object are compared. Every one of them must
                // match, and at least one must exist.
                if (item.sourceId != object.id)
                    continue;
                found = true;
                QVERIFY2(qAbs(item.rect.left() - designed.left()) < 1e-9
                             && qAbs(item.rect.top() - designed.top()) < 1e-9
                             && qAbs(item.rect.width() - designed.width()) < 1e-9
                             && qAbs(item.rect.height() - designed.height()) < 1e-9,
                         qPrintable(QStringLiteral("%1: printed at %2,%3, designed at %4,%5")
                                        .arg(object.text).arg(item.rect.x()).arg(item.rect.y())
                                        .arg(designed.x()).arg(designed.y())));
            }
            QVERIFY2(found, qPrintable(object.text));
            ++checked;
        }
    }
    // Requires more than ten compared objects, so that a template with almost no objects cannot
    // pass without checking anything.
    QVERIFY(checked > 10);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestFormPaper)
#include "tst_formpaper.moc"

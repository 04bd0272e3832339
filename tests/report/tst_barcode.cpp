/*
 * Checks barcodes in report templates end to end: drawn as written and decoded back, refused by
 * name when they cannot print, placed on whole device dots, and kept unchanged through a template
 * save and load. barcodeTemplate builds a one-page report whose single barcode object takes its
 * content from a dataset field. prepare fills that field from a one-row MemoryDataset through
 * LayoutEngine. ReportExport::toPng renders the page, aimedAt crops around the barcode, and
 * BarcodeDecoder reads the crop. Every PNG goes into m_dir, which lasts for the whole run.
 */
#include "barcodedecoder.h"
#include "memorydataset.h"

#include "report/barcodecheck.h"
#include "report/barcodeplacement.h"
#include "report/barcodesymbol.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "report/templateerror.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// These two must match the field expression set as the barcode's text in barcodeTemplate, or the
// content would not resolve from the dataset.
const QString DatasetName = QStringLiteral("frxDBDataset1");
const QString Field = QStringLiteral("发票号码");

// A small sheet with one barcode in its title, its content the receipt number field.
Report barcodeTemplate(const QString &symbology, const QSizeF &box, const QString &name = u"收据号码"_qs)
{
    Page page;
    page.name = QStringLiteral("Page1");
    // Sizes are in millimetres, as aimedAt's dpi / 25.4 conversion assumes: a 160 by 110 sheet
    // with 5 mm margins, and a title band tall enough for the 45 mm two-dimensional boxes.
    page.paperSize = QSizeF(160, 110);
    page.margins = QMarginsF(5, 5, 5, 5);
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 100;
    ReportObject code;
    code.type = ObjectType::Barcode;
    code.name = name;
    code.geometry = QRectF(QPointF(5, 5), box);
    // The text is a field reference, not the literal content: each prepare puts the dataset's
    // value for the field in its place.
    code.text = QStringLiteral("[frxDBDataset1.\"发票号码\"]");
    code.barcode.symbology = symbology;
    title.objects.append(code);
    page.bands.append(title);
    Report report;
    report.addPage(page);
    return report;
}

PreparedReport prepare(const Report &report, const QString &content)
{
    // One row with one value, so the prepared page holds exactly one barcode item.
    MemoryDataset dataset(DatasetName, {Field}, {{content}});
    return LayoutEngine::prepare(report, &dataset);
}

// The part of a rendered page a scanner aimed at the page's first object sees: its box and 5 mm
// around it. (zxing-cpp looks for a Data Matrix from the middle of the picture outwards, as a
// scanner does from the middle of its window.)
QString aimedAt(const QString &pagePng, const PreparedReport &prepared, int dpi)
{
    // The barcode is taken to be the first item on the first page, widened by 5 mm on each side. A
    // 45 mm QR box becomes 55 mm, which is about 650 dots at 300 dpi (55 × 11.81).
    const QRectF box = prepared.pages.first().items.first().rect.adjusted(-5, -5, 5, 5);
    const double dotsPerMm = dpi / 25.4;
    const QRect area(QPoint(qRound(box.left() * dotsPerMm), qRound(box.top() * dotsPerMm)),
                     QPoint(qRound(box.right() * dotsPerMm), qRound(box.bottom() * dotsPerMm)));
    // The crop is saved beside the page as "-aimed.png" and the full page is left as it is.
    // Callers pass names ending in ".png", so the crop never overwrites the page.
    const QString path = QString(pagePng).replace(u".png"_qs, u"-aimed.png"_qs);
    QImage(pagePng).copy(area).save(path);
    return path;
}

// Two-dimensional square codes get 45 mm squares and PDF417 a wide 140 by 45 box. Every other
// symbology, including code128, ean13 and code39, gets a 140 by 30 strip.
QSizeF boxFor(const QString &symbology)
{
    if (symbology == u"qr" || symbology == u"datamatrix")
        return QSizeF(45, 45);
    if (symbology == u"pdf417")
        return QSizeF(140, 45);
    return QSizeF(140, 30);
}

} // namespace

class TestBarcode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAsWritten_data();
    void decodesAsWritten();
    void receiptsOneAfterAnotherCarryTheirOwnNumber();
    void unprintableCodesAreRefusedByName_data();
    void unprintableCodesAreRefusedByName();
    void modulesSitOnWholeDots_data();
    void modulesSitOnWholeDots();
    void templateKeepsBarcodes_data();
    void templateKeepsBarcodes();
    void badErrorCorrectionLevelIsRefused();

private:
    // Lives as long as the test object, so files from every row stay until the run ends. Each row
    // names its file after its data tag.
    QTemporaryDir m_dir;
};

void TestBarcode::decodesAsWritten_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("dpi");
    const QString link = QStringLiteral("https://fp.example.cn/verify?no=No.00012345&amount=123.45"
                                        "&date=2026-12-12&issuer=%E5%BC%A0%E4%B8%89");
    const QString chinese = QStringLiteral("票据号码 No.00012345，金额 123.45 元，北京泓穆科技有限公司");
    const QString longChinese = chinese.repeated(4);
    const QList<std::tuple<const char *, QString>> cases = {
        {"qr", QStringLiteral("7")},
        {"qr", QStringLiteral("No.00012345")},
        {"qr", link},
        {"qr", chinese},
        {"qr", longChinese},
        {"code128", QStringLiteral("1")},
        {"code128", QStringLiteral("No.00012345")},
        {"code128", QStringLiteral("2026-12-12/No.00012345")},
        {"datamatrix", QStringLiteral("A1")},
        {"datamatrix", QStringLiteral("No.00012345")},
        {"datamatrix", link},
        {"datamatrix", chinese},
        {"pdf417", QStringLiteral("No.00012345")},
        {"pdf417", link},
        {"pdf417", chinese},
        {"ean13", QStringLiteral("6901234567892")},
        {"ean13", QStringLiteral("4006381333931")},
        {"code39", QStringLiteral("A")},
        {"code39", QStringLiteral("NO-00012345")},
        {"code39", QStringLiteral("PJ 2026/12 $+%")},
    };
    // Twenty cases, each at 150 and 300 dpi, make forty rows; "No.00012345" in QR gives "qr 11
    // chars 150 dpi". Both EAN-13 rows have 13 characters, so they share a tag and a PNG name.
    // Rows run one after another, and each writes and reads its file before the next row starts.
    for (const auto &[symbology, content] : cases) {
        for (int dpi : {150, 300}) {
            QTest::addRow("%s %lld chars %d dpi", symbology, qlonglong(content.size()), dpi)
                << QString::fromLatin1(symbology) << content << dpi;
        }
    }
}

// Rendered to PNG through the one page painter and read back by an outside decoder: the text
// a scanner types is the content, Chinese included.
void TestBarcode::decodesAsWritten()
{
    QFETCH(QString, symbology);
    QFETCH(QString, content);
    QFETCH(int, dpi);
    // A non-empty text is the reason the decoder cannot read this symbology, so the row is skipped
    // rather than failed.
    const QString why = BarcodeDecoder::unavailable(symbology);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));

    const Report report = barcodeTemplate(symbology, boxFor(symbology));
    const PreparedReport prepared = prepare(report, content);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    // An empty list means the check at export resolution refuses nothing. A code that decodes must
    // not also be refused.
    QCOMPARE(BarcodeCheck::check(prepared, BarcodeCheck::ExportDpi, &report), QStringList());
    // Spaces in the tag become underscores, so the tag can serve as the file name.
    const QString png = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u".png"_qs);
    ReportExport::toPng(prepared, png, dpi);
    // The decoder must find exactly one code and return exactly the content. An extra or garbled
    // reading fails the row.
    QCOMPARE(BarcodeDecoder::decode(symbology, aimedAt(png, prepared, dpi)), QStringList{content});
}

void TestBarcode::receiptsOneAfterAnotherCarryTheirOwnNumber()
{
    // This test reads every receipt back, so it is skipped as a whole when Code 128 cannot be
    // decoded.
    if (!BarcodeDecoder::unavailable(u"code128"_qs).isEmpty())
        QSKIP(qPrintable(BarcodeDecoder::unavailable(u"code128"_qs)));
    const Report report = barcodeTemplate(u"code128"_qs, boxFor(u"code128"_qs));
    for (const QString &number : {u"No.00012345"_qs, u"No.00012346"_qs, u"No.00012347"_qs}) {
        MemoryDataset dataset(DatasetName, {Field}, {{number}});
        // A new engine and dataset for each receipt: each page must show its own number, not one
        // carried over from the previous receipt.
        LayoutEngine engine(report);
        engine.addDataset(&dataset);
        const PreparedReport prepared = engine.prepare();
        const QString png = m_dir.filePath(number + u".png"_qs);
        ReportExport::toPng(prepared, png, 200);
        QCOMPARE(BarcodeDecoder::decode(u"code128"_qs, aimedAt(png, prepared, 200)), QStringList{number});
    }
}

void TestBarcode::unprintableCodesAreRefusedByName_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QString>("message");

    const QSizeF square(30, 30);
    // Only "qr" is a known name, so "qrcode" is refused as a symbology that does not exist.
    QTest::newRow("unknown symbology") << u"qrcode"_qs << u"No.1"_qs << square << 300.0
                                       << u"码制 “qrcode” 不存在"_qs;
    QTest::newRow("letters in EAN-13") << u"ean13"_qs << u"69012345678A"_qs << QSizeF(60, 25)
                                       << 300.0 << u"不能编成 EAN-13"_qs;
    // This differs from the accepted 6901234567892 in the last digit only: a wrong check digit is
    // refused, not corrected.
    QTest::newRow("EAN-13 check digit") << u"ean13"_qs << u"6901234567891"_qs << QSizeF(60, 25)
                                        << 300.0 << u"不能编成 EAN-13"_qs;
    QTest::newRow("Chinese in Code 128") << u"code128"_qs << u"票据"_qs << QSizeF(60, 25) << 300.0
                                         << u"不能编成 Code 128"_qs;
    QTest::newRow("lower case in Code 39") << u"code39"_qs << u"ab"_qs << QSizeF(60, 25) << 300.0
                                           << u"不能编成 Code 39"_qs;
    // Empty content is refused even though QR could encode it.
    QTest::newRow("empty content") << u"qr"_qs << QString() << square << 300.0 << u"内容为空"_qs;
    // 600 characters need a QR of about 113 modules: 10 mm leave 0.08 mm a module.
    QTest::newRow("too long for the box") << u"qr"_qs << u"1234567890"_qs.repeated(60)
                                          << QSizeF(10, 10) << 300.0 << u"不到 300 dpi 的两个点"_qs;
    // Fine for a PDF at 300 dpi (0.20 mm a module), too fine for a 180 dpi dot-matrix printer.
    QTest::newRow("dense for a dot-matrix printer")
        << u"qr"_qs << u"https://fp.example.cn/verify?no=No.00012345"_qs << QSizeF(9, 9) << 180.0
        << u"不到 180 dpi 的两个点"_qs;
    // The bars must be at least 15 % of the code's 60 mm width high.
    QTest::newRow("too low for the bars") << u"code128"_qs << u"No.1"_qs << QSizeF(60, 8.9) << 300.0
                                          << u"不到条码宽度的 15%"_qs;
}

// Every code that cannot be printed is named with its reason, at prepare time (what cannot be
// encoded) or at the resolution it goes to (what is too fine); never passed over silently.
void TestBarcode::unprintableCodesAreRefusedByName()
{
    QFETCH(QString, symbology);
    QFETCH(QString, content);
    QFETCH(QSizeF, box);
    QFETCH(double, dpi);
    QFETCH(QString, message);

    // The object is given a name so the refusal can be checked to begin with that name.
    Report report = barcodeTemplate(symbology, box, u"票号条码"_qs);
    report.page(0).bands[0].objects[0].style.frame.sides = Frame::AllSides; // nothing to hide
    const PreparedReport prepared = prepare(report, content);
    const QStringList refused = BarcodeCheck::check(prepared, dpi, &report);
    // Exactly one refusal, naming the object ahead of its reason.
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().startsWith(u"条码 票号条码："_qs), qPrintable(refused.first()));
    QVERIFY2(refused.first().contains(message), qPrintable(refused.first()));
    // Only the first five rows fail at encoding: each runs at 300 dpi with a message that is not
    // about dots or bar height. The size rows encode fine and are refused only by the check at
    // their resolution, so the run itself reports nothing for them.
    if (dpi == 300.0 && !message.contains(u"dpi"_qs) && !message.contains(u"15%"_qs)) {
        // What cannot be encoded is an error of the run as well, so the preview says it at once.
        QCOMPARE(prepared.errors.size(), 1);
        QVERIFY(prepared.errors.first().contains(message));
    } else {
        QVERIFY(prepared.errors.isEmpty());
    }
}

void TestBarcode::modulesSitOnWholeDots_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QSizeF>("box");
    QTest::newRow("qr") << u"qr"_qs << QSizeF(23.3, 31.7);
    QTest::newRow("code128") << u"code128"_qs << QSizeF(61.9, 17.3);
    QTest::newRow("pdf417") << u"pdf417"_qs << QSizeF(77.7, 20.1);
}

// In device dots every module is the same whole number of dots, so no bar prints wider than its
// neighbour, and the symbol stays within its box; exactly placed, it fills the box's width or
// height.
void TestBarcode::modulesSitOnWholeDots()
{
    QFETCH(QString, symbology);
    QFETCH(QSizeF, box);
    const Report report = barcodeTemplate(symbology, box);
    const PreparedReport prepared = prepare(report, u"No.00012345"_qs);
    QVERIFY(prepared.errors.isEmpty());
    const PreparedItem &item = prepared.pages.first().items.first();
    QVERIFY(item.barcode && item.barcode->isValid());
    const BarcodeSymbol &symbol = *item.barcode;

    const QRectF mm = item.rect;
    // The unsnapped fit in millimetres scales the module until the symbol reaches the box's width
    // or its height, whichever limits first. mapY of the symbol's height, minus the origin's y, is
    // the placed height.
    const BarcodePlacement exact = BarcodePlacement::fit(symbol, mm);
    const bool fillsWidth = qFuzzyCompare(symbol.size.width() * exact.module, mm.width());
    const bool fillsHeight = qFuzzyCompare(exact.mapY(symbol.size.height()) - exact.origin.y(), mm.height());
    QVERIFY(fillsWidth || fillsHeight);

    // At 300 dpi the QR box's 23.3 mm is about 275.2 dots. Fitting in dot coordinates, with 1.0 as
    // the third argument, must give a whole-dot module and origin.
    const double dotsPerMm = 300 / 25.4;
    const QRectF dots(mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm);
    const BarcodePlacement snapped = BarcodePlacement::fit(symbol, dots, 1.0);
    QCOMPARE(snapped.module, std::floor(snapped.module));
    QCOMPARE(snapped.origin.x(), std::round(snapped.origin.x()));
    for (const QRectF &bar : symbol.bars) {
        const QRectF placed = snapped.map(bar);
        QCOMPARE(placed.left(), std::round(placed.left()));
        QCOMPARE(placed.width(), std::round(placed.width()));
        // The tolerance of a millionth of a dot absorbs floating rounding at the box's edges. A
        // bar truly outside the box still fails.
        QVERIFY(dots.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(placed));
    }
}

void TestBarcode::templateKeepsBarcodes_data()
{
    QTest::addColumn<BarcodeOptions>("options");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("attributes"); // as written; others left out
    BarcodeOptions qr;
    QTest::newRow("qr as assumed") << qr << u"[frxDBDataset1.\"发票号码\"]"_qs
                                   << QStringList{u"symbology=\"qr\""_qs};
    BarcodeOptions dense;
    dense.errorCorrection = u'H';
    dense.quietZone = false;
    QTest::newRow("qr with options") << dense << u"https://fp.example.cn/?no=[frxDBDataset1.\"发票号码\"]"_qs
                                     << QStringList{u"eclevel=\"H\""_qs, u"quietzone=\"false\""_qs};
    BarcodeOptions linear;
    linear.symbology = u"code128"_qs;
    linear.humanReadable = true;
    QTest::newRow("code128 with its line") << linear << u"No.[frxDBDataset1.\"发票号码\"]"_qs
                                           << QStringList{u"humanreadable=\"true\""_qs};
    BarcodeOptions unknown;
    unknown.symbology = u"aztec"_qs; // kept as written: printing refuses it by name
    QTest::newRow("unknown symbology") << unknown << u"1"_qs << QStringList{u"symbology=\"aztec\""_qs};
}

void TestBarcode::templateKeepsBarcodes()
{
    QFETCH(BarcodeOptions, options);
    QFETCH(QString, content);
    QFETCH(QStringList, attributes);
    Report report = barcodeTemplate(options.symbology, QSizeF(30, 30));
    ReportObject &code = report.page(0).bands[0].objects[0];
    code.barcode = options;
    code.text = content;
    const QByteArray written = TemplateWriter::toByteArray(report);
    for (const QString &attribute : attributes)
        QVERIFY2(written.contains(attribute.toUtf8()), written.constData());
    // The level 'M' is never written as an attribute. The "qr as assumed" row must therefore show
    // no eclevel at all.
    if (options.errorCorrection == u'M')
        QVERIFY(!written.contains("eclevel"));
    const Report read = TemplateReader::read(written);
    // The object read back must equal the one written. Writing it again must then give the same
    // bytes, so a load and save leaves the file unchanged.
    QCOMPARE(read.page(0).bands[0].objects[0], code);
    QCOMPARE(TemplateWriter::toByteArray(read), written);
}

void TestBarcode::badErrorCorrectionLevelIsRefused()
{
    Report report = barcodeTemplate(u"qr"_qs, QSizeF(30, 30));
    QByteArray written = TemplateWriter::toByteArray(report);
    // An eclevel of "X" is put in by editing the written XML, since BarcodeOptions only carries
    // what the writer knows.
    written.replace("symbology=\"qr\"", "symbology=\"qr\" eclevel=\"X\"");
    try {
        TemplateReader::read(written, u"bad.fr3"_qs);
        // Reached only if read returns normally. Any exception other than TemplateError is not
        // caught here and fails the test as well.
        QFAIL("a level that is none was read");
    } catch (const TemplateError &error) {
        // The error must say it concerns a barcode and quote the bad value in Chinese quotation
        // marks, so the person editing the template can find it.
        QVERIFY2(error.message().contains(u"barcode"_qs), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"“X”"_qs), qPrintable(error.message()));
    }
}

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"

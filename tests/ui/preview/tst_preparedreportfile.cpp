/*
 * Tests that PreparedReportFile saves prepared reports and loads them back unchanged, and that it
 * refuses empty, foreign, newer, truncated or oversized files with an Error naming the file and
 * the cause. It also checks that saving into a missing folder throws and leaves no file behind.
 * Loaded items are compared field by field with sameItem, which compares barcode symbols by
 * content through sameSymbol. fileVersion reads the saved header to check that files without
 * barcodes keep version 1. The refused rows write raw streams by hand: a magic number, a 16-bit
 * version, a 32-bit page count, then a size and an item count for each page.
 */
#include "report/preparedreportfile.h"

#include "core/error.h"
#include "report/barcodesymbol.h"
#include "report/pagelimits.h"
#include "report/preparedreport.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets PreparedReport serve as a QTest data column.
Q_DECLARE_METATYPE(report::PreparedReport)

using report::PreparedItem;
using report::PreparedPage;
using report::PreparedReport;

namespace {

// The fixed sourceId lets the round trip also check that source ids are kept.
PreparedItem text(const QRectF &rect, const QString &value)
{
    PreparedItem item;
    item.rect = rect;
    item.text = value;
    item.sourceId = 7;
    return item;
}

bool sameSymbol(const PreparedItem &a, const PreparedItem &b)
{
    // If either item lacks a symbol, they match only when both lack one.
    if (!a.barcode || !b.barcode)
        return !a.barcode == !b.barcode;
    const report::BarcodeSymbol &x = *a.barcode;
    const report::BarcodeSymbol &y = *b.barcode;
    if (x.size != y.size || x.bars != y.bars || x.barHeight != y.barHeight || x.error != y.error
        || x.labels.size() != y.labels.size())
        return false;
    // Labels are compared pair by pair, in order, field by field.
    for (qsizetype i = 0; i < x.labels.size(); ++i) {
        const auto &l = x.labels[i];
        const auto &m = y.labels[i];
        if (l.position != m.position || l.size != m.size || l.anchor != m.anchor || l.text != m.text)
            return false;
    }
    return true;
}

bool sameItem(const PreparedItem &a, const PreparedItem &b)
{
    // Barcodes are compared by the content of their symbols, not by pointer.
    return a.kind == b.kind && a.rect == b.rect && a.text == b.text && a.style == b.style
           && a.image == b.image && a.keepAspectRatio == b.keepAspectRatio
           && a.sourceId == b.sourceId && sameSymbol(a, b);
}

// The version a saved file carries (after its magic number).
quint16 fileVersion(const QString &path)
{
    QFile file(path);
    // An unreadable file gives 0, which never equals the 1 or 2 the test expects.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QDataStream in(&file);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    return version;
}

} // namespace

// Prepared reports saved by the preview and opened again.
class TestPreparedReportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void refusesOtherFiles_data();
    void refusesOtherFiles();
    void unwritablePlaceFailsClearly();
};

void TestPreparedReportFile::roundTrip_data()
{
    QTest::addColumn<PreparedReport>("prepared");

    // A report with no pages must come back with no pages and no errors.
    QTest::newRow("no pages") << PreparedReport();

    PreparedReport receipt;
    PreparedPage a4;
    a4.items.append(text(QRectF(18, 24, 25, 5), QStringLiteral("顾客名称：")));
    // Quotes and a line break in the text, plus a changed value in every style field, so any field
    // lost on save or load fails the comparison.
    PreparedItem styled = text(QRectF(37.5, 15.25, 110, 5), QStringLiteral("北京 \"泓穆\"\n第二行"));
    styled.style.font.family = QStringLiteral("Tahoma");
    styled.style.font.pointSize = 12.5;
    styled.style.font.bold = true;
    styled.style.font.italic = true;
    styled.style.font.underline = true;
    styled.style.font.color = QColor(10, 20, 30);
    styled.style.hAlign = report::HAlign::Justify;
    styled.style.vAlign = report::VAlign::Bottom;
    styled.style.wordWrap = false;
    styled.style.frame.sides = report::Frame::Left | report::Frame::Bottom;
    styled.style.frame.width = 0.5;
    styled.style.frame.color = Qt::red;
    styled.style.fill = QColor(255, 255, 0, 128);
    a4.items.append(styled);
    PreparedItem line;
    line.kind = PreparedItem::Kind::Line;
    line.rect = QRectF(10, 60, 190, 0);
    a4.items.append(line);
    PreparedItem box;
    box.kind = PreparedItem::Kind::Rectangle;
    box.rect = QRectF(10, 70, 50, 20);
    box.style.frame.sides = report::Frame::AllSides;
    a4.items.append(box);
    PreparedItem picture;
    picture.kind = PreparedItem::Kind::Picture;
    picture.rect = QRectF(150, 250, 30, 30);
    // A 4 × 3 image with alpha 200, so transparency must survive too.
    picture.image = QImage(4, 3, QImage::Format_ARGB32);
    picture.image.fill(QColor(1, 2, 3, 200));
    picture.keepAspectRatio = false;
    a4.items.append(picture);
    receipt.pages.append(a4);
    PreparedPage landscape;
    // A second page of another size, whose item has an empty text in a 1 × 1 rect.
    landscape.size = QSizeF(210, 148);
    landscape.items.append(text(QRectF(0, 0, 1, 1), QString()));
    receipt.pages.append(landscape);
    QTest::newRow("every kind of item, two pages") << receipt;

    // Barcodes keep their encoded symbol, and one that could not be encoded its reason.
    PreparedReport coded;
    PreparedPage page;
    PreparedItem code;
    code.kind = PreparedItem::Kind::Barcode;
    code.rect = QRectF(150, 10, 40, 12);
    code.text = QStringLiteral("No.00012345");
    auto symbol = std::make_shared<report::BarcodeSymbol>();
    symbol->size = QSizeF(143, 58.5);
    symbol->bars = {QRectF(10, 0, 2, 50), QRectF(13, 0, 1, 50)};
    symbol->barHeight = 50;
    report::BarcodeSymbol::Label label;
    label.position = QPointF(71.5, 57);
    label.size = 7;
    label.anchor = report::BarcodeSymbol::Label::Anchor::Right;
    label.text = QStringLiteral("No.00012345");
    symbol->labels = {label};
    code.barcode = symbol;
    page.items.append(code);
    // A copy of the coded item whose symbol holds only an error, so a symbol without bars must
    // round-trip with its message.
    PreparedItem refused = code;
    auto failed = std::make_shared<report::BarcodeSymbol>();
    failed->error = QStringLiteral("码制 “aztec” 不存在");
    refused.barcode = failed;
    page.items.append(refused);
    coded.pages.append(page);
    QTest::newRow("barcodes") << coded;
}

void TestPreparedReportFile::roundTrip()
{
    QFETCH(PreparedReport, prepared);
    QTemporaryDir dir;
    // A non-ASCII file name, so the path must work with such names.
    const QString path = dir.filePath(QStringLiteral("票据.pjp"));
    PreparedReportFile::save(prepared, path);
    const PreparedReport loaded = PreparedReportFile::load(path);

    QCOMPARE(loaded.pages.size(), prepared.pages.size());
    for (int p = 0; p < prepared.pages.size(); ++p) {
        QCOMPARE(loaded.pages[p].size, prepared.pages[p].size);
        QCOMPARE(loaded.pages[p].items.size(), prepared.pages[p].items.size());
        for (int i = 0; i < prepared.pages[p].items.size(); ++i)
            QVERIFY2(sameItem(loaded.pages[p].items[i], prepared.pages[p].items[i]),
                     qPrintable(QStringLiteral("page %1 item %2").arg(p).arg(i)));
    }
    QVERIFY(loaded.errors.isEmpty());

    // Files without barcodes stay readable by programs from before them.
    bool hasBarcode = false;
    for (const PreparedPage &page : prepared.pages) {
        for (const PreparedItem &item : page.items)
            hasBarcode = hasBarcode || item.kind == PreparedItem::Kind::Barcode;
    }
    // Version 2 is expected only when some item is a barcode.
    QCOMPARE(fileVersion(path), quint16(hasBarcode ? 2 : 1));
}

void TestPreparedReportFile::refusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // a piece of the message

    QTest::newRow("empty file") << QByteArray() << QStringLiteral("不是保存的预览报表");
    QTest::newRow("a template") << QByteArray("<?xml version=\"1.0\"?><report/>")
                                << QStringLiteral("不是保存的预览报表");
    QByteArray newer;
    {
        QDataStream out(&newer, QIODevice::WriteOnly);
        // The right magic number with version 99, which this program cannot read.
        out << quint32(0x504A5052) << quint16(99);
    }
    QTest::newRow("newer version") << newer << QStringLiteral("较新版本");

    // A valid file cut short in the middle of its first item.
    PreparedReport one;
    one.pages.append(PreparedPage());
    one.pages[0].items.append(text(QRectF(1, 2, 3, 4), QStringLiteral("收款人")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("whole.pjp"));
    PreparedReportFile::save(one, path);
    QFile whole(path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // The first 40 bytes of a valid one-item file, so reading stops inside that item.
    QTest::newRow("cut short") << whole.readAll().left(40) << QStringLiteral("已损坏");

    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // A page count of 0xFFFFFFFF, that is 4,294,967,295, so the file is refused from its count
        // alone.
        out << quint32(0x504A5052) << quint16(1) << quint32(0xFFFFFFFF);
    }
    QTest::newRow("absurd page count") << huge << QStringLiteral("超过预览能显示的");

    // Beyond what the preview can show: refused before any page is kept.
    const auto pages = [](const QList<QSizeF> &sizes, int repeat = 1) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // The header count is sizes × repeat, and each page is its size followed by zero items.
        out << quint32(0x504A5052) << quint16(1) << quint32(sizes.size() * repeat);
        for (int i = 0; i < repeat; ++i) {
            for (const QSizeF &size : sizes)
                out << size << quint32(0);
        }
        return bytes;
    };
    QTest::newRow("one more page than the preview shows")
        << pages({QSizeF(210, 297)}, report::PageLimits::MaxPages + 1)
        << QStringLiteral("超过预览能显示的 100000 页");
    QTest::newRow("a sheet longer than any page")
        << pages({QSizeF(210, 297), QSizeF(1, 10001)}) << QStringLiteral("第 2 页的大小 1 × 10001 mm");
    QTest::newRow("a sheet of no width")
        << pages({QSizeF(0, 297)}) << QStringLiteral("第 1 页的大小");
    QTest::newRow("a sheet of no number")
        << pages({QSizeF(qQNaN(), 297)}) << QStringLiteral("第 1 页的大小");
    QTest::newRow("more paper than the preview lays out")
        << pages({QSizeF(10, report::PageLimits::MaxSide)},
                 int(report::PageLimits::MaxTotalLength / report::PageLimits::MaxSide) + 1)
        << QStringLiteral("页面总长超过");
}

void TestPreparedReportFile::refusesOtherFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.pjp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // load must throw, and its message must contain both the expected piece and the file name.
    try {
        PreparedReportFile::load(path);
        QFAIL("a file that is no prepared report was opened");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("other.pjp")));
    }
}

void TestPreparedReportFile::unwritablePlaceFailsClearly()
{
    QTemporaryDir dir;
    // The folder is never created, so save must throw and leave no file at that path.
    const QString path = dir.filePath(QStringLiteral("missing-folder/a.pjp"));
    QVERIFY_THROWS_EXCEPTION(Error, PreparedReportFile::save(PreparedReport(), path));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestPreparedReportFile)
#include "tst_preparedreportfile.moc"

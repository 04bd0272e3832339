/*
 * Tests how scanned receipt forms are registered to page millimetres. SyntheticScan draws a known
 * form at a chosen resolution, skew and file format, with or without the sheet's edges on a darker
 * background and scanner-like noise. ScanImage reads the file back, sometimes scaled down, and
 * ScanRegistration::registerScan returns a pixel-to-page transform and the printed rules it found.
 * cornerError and ruleError measure these against the true form. Further tests check that
 * placement into a PageBackground keeps the mapping, that stated resolutions are read from file
 * bytes, and that unreadable or edgeless scans are refused.
 */
#include "syntheticscan.h"

#include "core/error.h"
#include "report/pagebackground.h"
#include "report/scanimage.h"
#include "report/scanregistration.h"

#include <QTest>

#include <cmath>

using namespace report;

class TestScanRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersScans_data();
    void registersScans();
    void placementKeepsTheRegistration();
    void statedResolution_data();
    void statedResolution();
    void unreadableImagesSayWhy_data();
    void unreadableImagesSayWhy();
    void scanWithoutEdgesOrResolutionIsRefused();
};

namespace {

// The largest distance (mm) between where a form point truly lies and where the registration
// puts it, over every box corner.
double cornerError(const SyntheticScan::Form &form, const SyntheticScan::Scan &scan,
                   const QTransform &pixelToPage)
{
    double worst = 0;
    for (const QRectF &box : form.boxes)
        for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(),
                                      box.bottomRight()}) {
            // scan.pageToPixel is the mapping the drawing used, so the round trip returns the
            // corner exactly only when the registration is exact.
            const QPointF found = pixelToPage.map(scan.pageToPixel.map(corner));
            worst = qMax(worst, QLineF(found, corner).length());
        }
    return worst;
}

// The largest error of the rules found for the form's lines longer than 20 mm; -1 when one of
// them was not found at all.
double ruleError(const SyntheticScan::Form &form, const QList<FormRule> &rules)
{
    double worst = 0;
    for (const QLineF &line : SyntheticScan::allLines(form)) {
        if (line.length() <= 20)
            continue;
        // A line whose ends share a y is horizontal: its position is y and it runs along x. Every
        // other line is treated as vertical.
        const bool horizontal = qFuzzyCompare(line.y1(), line.y2());
        const double position = horizontal ? line.y1() : line.x1();
        const double from = horizontal ? qMin(line.x1(), line.x2()) : qMin(line.y1(), line.y2());
        const double to = horizontal ? qMax(line.x1(), line.x2()) : qMax(line.y1(), line.y2());
        double best = -1;
        for (const FormRule &rule : rules) {
            if ((rule.orientation == Qt::Horizontal) != horizontal)
                continue;
            // The rule found must cover most of the line.
            const double overlap = qMin(to, rule.to) - qMax(from, rule.from);
            // A candidate must overlap at least half the line and lie within 1 mm of it; for
            // example, a line from 10 to 110 mm needs 50 mm of overlap.
            if (overlap < 0.5 * (to - from) || qAbs(rule.position - position) > 1)
                continue;
            const double error = qAbs(rule.position - position);
            // The nearest qualifying rule sets this line's error.
            if (best < 0 || error < best)
                best = error;
        }
        if (best < 0) {
            qWarning("no rule found for the line at %.2f mm (%.1f to %.1f)", position, from, to);
            return -1;
        }
        worst = qMax(worst, best);
    }
    // Nothing else is taken for a rule: not the printed captions, not the sheet's edges.
    for (const FormRule &rule : rules) {
        bool real = false;
        for (const QLineF &line : SyntheticScan::allLines(form)) {
            const bool horizontal = qFuzzyCompare(line.y1(), line.y2());
            if (horizontal == (rule.orientation == Qt::Horizontal)
                && qAbs((horizontal ? line.y1() : line.x1()) - rule.position) < 0.5)
                real = true;
        }
        if (!real) {
            qWarning("a rule at %.2f mm (%.1f to %.1f) is not on the form", rule.position,
                     rule.from, rule.to);
            return -1;
        }
    }
    return worst;
}

// The PNG chunk checksum.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        // The register starts at all ones and is inverted at the end. 0 - (crc & 1) is all ones
        // only when the low bit is set, so the constant is XORed in just for those bits.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // Writes a 32-bit value most significant byte first, as a PNG chunk needs.
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes;
        for (int shift : {24, 16, 8, 0})
            bytes += char((value >> shift) & 0xff);
        return bytes;
    };
    // A chunk is its length, type, data, and the checksum over type and data.
    return bigEndian(data.size()) + type + data + bigEndian(crc32(type + data));
}

} // namespace

void TestScanRegistration::registersScans_data()
{
    // Rows with sheet edges expect the SheetEdges method within 0.1 mm. Cropped rows have only the
    // file's resolution and the rules, and are allowed 0.3 mm.
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("sheetEdges");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("rough");

    const QSizeF form93(241, 93), form140(241, 140), a5(210, 148), a4(210, 297);
    // On a darker background: the sheet's edges give scale, skew and place.
    QTest::newRow("241x93 300dpi +1° JPEG") << form93 << 300.0 << 1.0 << true << "jpg" << 0.1 << false;
    QTest::newRow("241x93 200dpi -2° PNG") << form93 << 200.0 << -2.0 << true << "png" << 0.1 << false;
    QTest::newRow("241x140 600dpi +2° JPEG") << form140 << 600.0 << 2.0 << true << "jpg" << 0.1 << false;
    QTest::newRow("A5 landscape 400dpi -0.6° JPEG") << a5 << 400.0 << -0.6 << true << "jpg" << 0.1 << false;
    QTest::newRow("A4 600dpi colour -1.5° JPEG") << a4 << 600.0 << -1.5 << true << "jpg" << 0.1 << false;
    QTest::newRow("A4 200dpi 0° PNG") << a4 << 200.0 << 0.0 << true << "png" << 0.1 << false;
    // Cropped to the sheet: scale from the file, skew from the printed rules.
    // As a scanner gives it: uneven background, the sheet's shadow, grain.
    QTest::newRow("241x93 300dpi -1.3° JPEG rough") << form93 << 300.0 << -1.3 << true << "jpg" << 0.1 << true;
    QTest::newRow("cropped 241x140 300dpi +0.7° JPEG rough") << form140 << 300.0 << 0.7 << false << "jpg" << 0.3 << true;
    QTest::newRow("cropped 241x93 300dpi +1.5° PNG") << form93 << 300.0 << 1.5 << false << "png" << 0.3 << false;
    QTest::newRow("cropped 241x93 200dpi -2° JPEG") << form93 << 200.0 << -2.0 << false << "jpg" << 0.3 << false;
    QTest::newRow("cropped A4 600dpi +0.8° JPEG") << a4 << 600.0 << 0.8 << false << "jpg" << 0.3 << false;
}

void TestScanRegistration::registersScans()
{
    QFETCH(QSizeF, paper);
    QFETCH(double, dpi);
    QFETCH(double, degrees);
    QFETCH(bool, sheetEdges);
    QFETCH(QString, format);
    QFETCH(double, tolerance);
    QFETCH(bool, rough);

    const SyntheticScan::Form form = SyntheticScan::receiptForm(paper);
    // draw returns the encoded file together with the true page-to-pixel mapping.
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, dpi, degrees, sheetEdges,
                                                         format.toLatin1().constData(), rough);
    // A scan too large to read whole (A4 at 600 dpi with its margins) is read smaller.
    const ScanImage::Scan read = ScanImage::read(scan.file);
    const ScanRegistration::Result result = ScanRegistration::registerScan(read.image, read.dpi, paper);
    // The method depends only on whether the sheet's edges are in the image.
    QCOMPARE(result.method, sheetEdges ? ScanRegistration::Method::SheetEdges
                                       : ScanRegistration::Method::CropAndResolution);
    // fileToImage maps file pixels into the image as read. Qt applies the left factor first, so
    // the product maps file pixels to the page.
    const double corners = cornerError(form, scan, read.fileToImage * result.pixelToPage);
    const double rules = ruleError(form, result.rules);
    qInfo("%s: box corners within %.3f mm, rules within %.3f mm",
          QTest::currentDataTag(), corners, rules);
    QVERIFY2(corners <= tolerance, qPrintable(QString::number(corners)));
    QVERIFY2(rules >= 0, "a rule longer than 20 mm was not found, or one not on the form was");
    QVERIFY2(rules <= tolerance, qPrintable(QString::number(rules)));
    // The resolution the placement gives is the scan's as read (smaller when read smaller).
    const double readDpi = dpi * std::sqrt(std::abs(read.fileToImage.determinant()));
    // The two must agree within 0.5%.
    QVERIFY2(qAbs(result.dpi() / readDpi - 1) < 0.005,
             qPrintable(QStringLiteral("%1 dpi placed, %2 dpi read").arg(result.dpi()).arg(readDpi)));
}

void TestScanRegistration::placementKeepsTheRegistration()
{
    // Placement plus rotation, as the template stores them, give back the same mapping, also
    // for a scanner whose two directions differ a little in resolution.
    const QSize pixels(2900, 1120);
    // 0.0847 and 0.0851 mm per pixel are near 300 dpi (25.4/300 = 0.08467) but unequal, so place
    // must not assume square pixels.
    const QTransform truth = QTransform::fromScale(0.0847, 0.0851) * QTransform().rotate(-1.3)
        * QTransform::fromTranslate(-3.2, 4.1);
    PageBackground background;
    ScanRegistration::place(truth, pixels, &background);
    // The stored rotation must be -1.3 degrees to within 1e-9.
    QCOMPARE_LT(qAbs(background.rotation + 1.3), 1e-9);
    const QTransform back = ScanRegistration::pixelToPage(background, pixels);
    for (const QPointF &p : {QPointF(0, 0), QPointF(2900, 0), QPointF(1400, 1120)})
        QCOMPARE_LT(QLineF(back.map(p), truth.map(p)).length(), 1e-9);
}

void TestScanRegistration::statedResolution_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("dotsPerMeter");
    QTest::addColumn<double>("dpi");
    // Dots per metre is dpi/0.0254, stored as an integer. 300/0.0254 = 11811.02, so 11811 reads
    // back as 299.9994 dpi, inside the 0.5 tolerance.
    QTest::newRow("PNG 300 dpi") << "png" << 11811 << 300.0;
    QTest::newRow("JPEG 600 dpi") << "jpg" << 23622 << 600.0;
    QTest::newRow("JPEG 200 dpi") << "jpg" << 7874 << 200.0;
}

void TestScanRegistration::statedResolution()
{
    QFETCH(QString, format);
    QFETCH(int, dotsPerMeter);
    QFETCH(double, dpi);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    // The image is encoded in memory, so statedDpi has only the bytes to go on.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, format.toLatin1().constData()));
    const QPointF stated = ScanImage::statedDpi(bytes);
    QCOMPARE_LT(qAbs(stated.x() - dpi), 0.5);
    QCOMPARE_LT(qAbs(stated.y() - dpi), 0.5);
}

void TestScanRegistration::unreadableImagesSayWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << u"空"_qs;
    QTest::newRow("text") << QByteArray("not an image at all") << u"不是可以读取的图片"_qs;
    // A PNG that claims 200000 × 200000 pixels: no scanner makes that.
    const QByteArray huge = QByteArray("\x89PNG\r\n\x1a\n", 8)
        + pngChunk("IHDR", QByteArray("\0\x03\x0d\x40\0\x03\x0d\x40\x08\x02\0\0\0", 13))
        + pngChunk("IDAT", qCompress(QByteArray(10, '\0')).mid(4)) + pngChunk("IEND", {});
    QTest::newRow("too large") << huge << u"太大"_qs;
}

void TestScanRegistration::unreadableImagesSayWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    try {
        // Every row must throw an Error whose message holds the row's reason.
        ScanImage::decode(bytes);
        QFAIL("decoded");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

void TestScanRegistration::scanWithoutEdgesOrResolutionIsRefused()
{
    const SyntheticScan::Form form = SyntheticScan::receiptForm(QSizeF(241, 93));
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, 200, 1, false, "png");
    const QImage image = ScanImage::decode(scan.file);
    // The scan is cropped and the resolution is passed as a null QPointF, so neither edges nor
    // resolution can give the scale, and registration must throw.
    QVERIFY_THROWS_EXCEPTION(Error, ScanRegistration::registerScan(image, QPointF(), form.paper));
}

QTEST_MAIN(TestScanRegistration)
#include "tst_scanregistration.moc"

#include "fixturetools.h"

#include "core/error.h"
#include "form/formscan.h"
#include "report/imagereader.h"
#include "report/rasterimage.h"
#include "report/scanimage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace report;

// The one image reader, on files that other programs wrote (ImageMagick, libtiff's tools,
// exiftool), as scans and as the pictures a template embeds.
class TestImageReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsFilesOfOtherPrograms_data();
    void readsFilesOfOtherPrograms();
    void refusesByNameAndCause_data();
    void refusesByNameAndCause();
    void scalesLargeScansWhileDecoding_data();
    void scalesLargeScansWhileDecoding();
    void embeddedCopyStaysDisplayable_data();
    void embeddedCopyStaysDisplayable();
    void templatePicturesAreReadTheSameWay();
    void fileDialogOffersWhatIsRead();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray contents(const QString &name) const;
    void cutTo(const QString &name, double fraction) const;

    QTemporaryDir m_dir;
};

namespace {

// The test picture: 300 × 200 pixels, white, with a black box from (20, 20) to (99, 69) in its
// top-left quarter, so that a turned or mirrored reading shows.
constexpr int BaseWidth = 300;
constexpr int BaseHeight = 200;
const QPoint InsideBox(60, 45);
const QPoint OutsideBox(240, 150);

bool dark(const QImage &image, const QPointF &at)
{
    return qGray(image.pixel(at.toPoint())) < 96;
}

} // namespace

QByteArray TestImageReader::contents(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestImageReader::cutTo(const QString &name, double fraction) const
{
    QFile file(path(name));
    QVERIFY(file.resize(qint64(file.size() * fraction)));
}

void TestImageReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Debian imagemagick, libtiff-tools and libimage-exiftool-perl (scripts/packages.txt).
    const QString missing = FixtureTools::missing({u"convert"_qs, u"ppm2tiff"_qs, u"tiffcp"_qs,
                                                   u"tiff2pdf"_qs, u"tiffset"_qs, u"exiftool"_qs});
    if (!missing.isEmpty())
        QSKIP(qPrintable(u"needs %1 to write the test files"_qs.arg(missing)));
    // The picture as ImageMagick draws it, and as the PPM that libtiff's ppm2tiff reads.
    QVERIFY(FixtureTools::run(m_dir.path(), {u"convert -size %1x%2 xc:white -fill black -draw 'rectangle 20,20 99,69' "
                  "-units PixelsPerInch -density 150 base.png"_qs.arg(BaseWidth)
                      .arg(BaseHeight),
                  u"convert -size 120x90 xc:gray50 second.png"_qs}));
    QVERIFY(QImage(path(u"base.png"_qs)).save(path(u"base.ppm"_qs)));
    QVERIFY(QImage(path(u"second.png"_qs)).save(path(u"second.ppm"_qs)));
}

void TestImageReader::readsFilesOfOtherPrograms_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");   // upright
    QTest::addColumn<QPointF>("dpi");  // upright x, y
    QTest::addColumn<QPointF>("scale"); // image pixels per base picture pixel
    QTest::addColumn<QString>("note");

    const QSize base(BaseWidth, BaseHeight);
    const QPointF same(1, 1);
    QTest::newRow("PNG, ImageMagick") << QStringList() << "base.png" << base << QPointF(150, 150)
                                      << same << "";
    QTest::newRow("JPEG, ImageMagick")
        << QStringList{u"convert base.png -quality 92 scan.jpg"_qs} << "scan.jpg" << base
        << QPointF(150, 150) << same << "";
    QTest::newRow("TIFF LZW, ppm2tiff")
        << QStringList{u"ppm2tiff -c lzw -R 150 base.ppm scan.tif"_qs} << "scan.tif" << base
        << QPointF(150, 150) << same << "";
    // Resolution unit centimetre: 150 pixels a centimetre are 381 dpi.
    QTest::newRow("TIFF, resolution per centimetre, tiffset")
        << QStringList{u"ppm2tiff -c packbits -R 150 base.ppm scan.tif"_qs,
                       u"tiffset -s 296 3 scan.tif"_qs}
        << "scan.tif" << base << QPointF(381, 381) << same << "";
    QTest::newRow("TIFF two pages, tiffcp")
        << QStringList{u"ppm2tiff -c lzw -R 150 base.ppm a.tif"_qs,
                       u"ppm2tiff -c lzw -R 150 second.ppm b.tif"_qs,
                       u"tiffcp a.tif b.tif scan.tif"_qs}
        << "scan.tif" << base << QPointF(150, 150) << same << "2 页";
    // tiff2pdf makes the page the picture's own size (2 × 1.33 inches); it is rendered at 300 dpi.
    QTest::newRow("PDF with a JPEG image, tiff2pdf")
        << QStringList{u"ppm2tiff -c none -R 150 base.ppm a.tif"_qs,
                       u"tiff2pdf -j -q 90 -o scan.pdf a.tif"_qs}
        << "scan.pdf" << QSize(600, 400) << QPointF(300, 300) << QPointF(2, 2) << "50.8 × 33.9 mm";
    QTest::newRow("PDF with an LZW image, two pages, tiff2pdf")
        << QStringList{u"ppm2tiff -c lzw -R 150 base.ppm a.tif"_qs,
                       u"ppm2tiff -c lzw -R 150 second.ppm b.tif"_qs,
                       u"tiffcp a.tif b.tif two.tif"_qs, u"tiff2pdf -o scan.pdf two.tif"_qs}
        << "scan.pdf" << QSize(600, 400) << QPointF(300, 300) << QPointF(2, 2) << "2 页";
    // A phone stores the picture as the sensor saw it and says in EXIF how to turn it. The
    // stored picture is turned so that the turn EXIF asks for makes it upright again; its
    // resolution (150 × 100 upright) is stated along the stored axes.
    QTest::newRow("EXIF orientation 3, exiftool")
        << QStringList{u"convert base.png -rotate 180 -units PixelsPerInch -density 150x100 scan.jpg"_qs,
                       u"exiftool -q -n -Orientation=3 -overwrite_original scan.jpg"_qs}
        << "scan.jpg" << base << QPointF(150, 100) << same << "旋转 180°";
    QTest::newRow("EXIF orientation 6, exiftool")
        << QStringList{u"convert base.png -rotate -90 -units PixelsPerInch -density 100x150 scan.jpg"_qs,
                       u"exiftool -q -n -Orientation=6 -overwrite_original scan.jpg"_qs}
        << "scan.jpg" << base << QPointF(150, 100) << same << "顺时针旋转 90°";
    QTest::newRow("EXIF orientation 8, exiftool")
        << QStringList{u"convert base.png -rotate 90 -units PixelsPerInch -density 100x150 scan.jpg"_qs,
                       u"exiftool -q -n -Orientation=8 -overwrite_original scan.jpg"_qs}
        << "scan.jpg" << base << QPointF(150, 100) << same << "逆时针旋转 90°";
    // 0.01 pixels a centimetre is 1 dot per metre: a writer's mistake, never a scanner's.
    QTest::newRow("PNG at 1 dot per metre, ImageMagick")
        << QStringList{u"convert base.png -units PixelsPerCentimeter -density 0.01 scan.png"_qs}
        << "scan.png" << base << QPointF() << same << "当作没有记录分辨率";
}

void TestImageReader::readsFilesOfOtherPrograms()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QPointF, dpi);
    QFETCH(QPointF, scale);
    QFETCH(QString, note);
    QVERIFY(FixtureTools::run(m_dir.path(), commands));

    const ScanImage::Scan scan = ScanImage::readFile(path(file), piaoju_form_scan());
    QCOMPARE(scan.image.size(), size);
    QVERIFY2(qAbs(scan.dpi.x() - dpi.x()) < 0.5 && qAbs(scan.dpi.y() - dpi.y()) < 0.5,
             qPrintable(u"%1 × %2 dpi"_qs.arg(scan.dpi.x()).arg(scan.dpi.y())));
    const auto at = [&](QPoint p) { return QPointF((p.x() + 0.5) * scale.x(), (p.y() + 0.5) * scale.y()); };
    QVERIFY2(dark(scan.image, at(InsideBox)), "the box is not where it is upright");
    QVERIFY(!dark(scan.image, at(OutsideBox)));
    if (note.isEmpty())
        QVERIFY2(scan.notes.isEmpty(), qPrintable(scan.notes.join(u'|')));
    else
        QVERIFY2(scan.notes.join(u'|').contains(note), qPrintable(scan.notes.join(u'|')));
    // The copy a template embeds is upright without any EXIF and decodes where it is shown.
    const QByteArray stored = ScanImage::forStorage(scan.fileData, scan.image, 150);
    QBuffer buffer;
    buffer.setData(stored);
    buffer.open(QIODevice::ReadOnly);
    QImageReader plain(&buffer); // no EXIF applied: what the bytes themselves hold
    const QImage shown = plain.read();
    QCOMPARE(shown.size(), size);
    QVERIFY(dark(shown, at(InsideBox)));
    QCOMPARE(RasterImage::decode(stored).size(), size);
}

void TestImageReader::refusesByNameAndCause_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("keep"); // the part of the file left, as a copy cut short leaves it
    QTest::addColumn<QString>("cause");

    QTest::newRow("JPEG cut short")
        << QStringList{u"convert base.png -quality 95 cut.jpg"_qs} << "cut.jpg" << 0.6 << "不完整";
    QTest::newRow("progressive JPEG cut short")
        << QStringList{u"convert base.png -interlace JPEG cut.jpg"_qs} << "cut.jpg" << 0.7
        << "不完整";
    QTest::newRow("PNG cut short") << QStringList{u"cp base.png cut.png"_qs} << "cut.png" << 0.6
                                   << "不完整";
    // Only the last chunk missing: the image data is all there, the file is still not whole.
    QTest::newRow("PNG without its IEND")
        << QStringList{u"cp base.png cut.png"_qs} << "cut.png" << -12.0 << "IEND";
    QTest::newRow("PDF cut short")
        << QStringList{u"ppm2tiff -c none -R 150 base.ppm a.tif"_qs,
                       u"tiff2pdf -o cut.pdf a.tif"_qs}
        << "cut.pdf" << 0.8 << "不完整";
    QTest::newRow("empty file") << QStringList{u": > cut.png"_qs} << "cut.png" << 1.0 << "空";
    QTest::newRow("text") << QStringList{u"echo scanned > cut.png"_qs} << "cut.png" << 1.0
                          << "不是可以读取的图片";
}

void TestImageReader::refusesByNameAndCause()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, file);
    QFETCH(double, keep);
    QFETCH(QString, cause);
    QVERIFY(FixtureTools::run(m_dir.path(), commands));
    if (keep < 0) {
        QFile cut(path(file));
        QVERIFY(cut.resize(cut.size() + qint64(keep)));
    } else if (keep < 1) {
        cutTo(file, keep);
    }
    try {
        ScanImage::readFile(path(file), piaoju_form_scan());
        QFAIL("read");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(path(file)) && error.message().contains(cause),
                 qPrintable(error.message()));
    }
}

void TestImageReader::scalesLargeScansWhileDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("expected"); // empty: refused
    QTest::addColumn<QString>("cause");

    // A 16 × 16 JPEG whose frame header is made to say 16000 × 16000 pixels: 600 bytes cannot
    // code a quarter of a gigapixel, whatever its end marker says.
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&buffer, "jpeg"));
    }
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    QVERIFY(frame > 0);
    qToBigEndian<quint16>(16000, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(16000, jpeg.data() + frame + 7);
    QTest::newRow("634-byte JPEG claiming 16000 × 16000") << jpeg << QSize() << "装不下";

    // Real files beyond the 24-megapixel cap: a JPEG shrinks by a power of two in the decoder;
    // a PNG row by row to just under the cap.
    QImage large(8000, 6000, QImage::Format_Grayscale8);
    large.fill(255);
    QPainter(&large).fillRect(0, 0, 4000, 3000, Qt::black);
    large.setDotsPerMeterX(qRound(600 / 0.0254));
    large.setDotsPerMeterY(qRound(600 / 0.0254));
    for (const char *format : {"jpeg", "png"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(large.save(&buffer, format));
        QTest::newRow(qPrintable(u"8000 × 6000 %1 at 600 dpi"_qs.arg(QLatin1String(format))))
            << bytes << (format == QByteArrayView("jpeg") ? QSize(4000, 3000) : QSize(5656, 4242))
            << "";
    }
}

void TestImageReader::scalesLargeScansWhileDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, expected);
    QFETCH(QString, cause);
    if (expected.isEmpty()) {
        try {
            ScanImage::read(bytes, piaoju_form_scan());
            QFAIL("read");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(cause), qPrintable(error.message()));
        }
        return;
    }
    const ScanImage::Scan scan = ScanImage::read(bytes, piaoju_form_scan());
    QCOMPARE(scan.image.size(), expected);
    QVERIFY(qint64(expected.width()) * expected.height() <= ScanImage::MaxScanPixels);
    // The resolution follows the pixels, so that millimetres stay right: 8000 pixels at 600 dpi.
    QCOMPARE_LT(qAbs(scan.image.width() / scan.dpi.x() - 8000 / 600.0), 1e-3);
    QCOMPARE_LT(qAbs(scan.image.height() / scan.dpi.y() - 6000 / 600.0), 1e-3);
    // The black quarter ends half way across and down.
    QVERIFY(dark(scan.image, QPointF(expected.width() * 0.49, expected.height() * 0.49)));
    QVERIFY(!dark(scan.image, QPointF(expected.width() * 0.51, expected.height() * 0.51)));
    QVERIFY(scan.notes.join(u'|').contains(u"8000 × 6000"_qs));
}

void TestImageReader::embeddedCopyStaysDisplayable_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("storedWidth");
    // 7000 × 5000 grey pixels decode to 133 MB at the display's 4 bytes a pixel: above 128 MB,
    // so the copy is scaled to just under it (6847 × 4891 pixels).
    QTest::newRow("over the display limit at 200 dpi") << QSize(7000, 5000) << 200.0 << 6847;
    QTest::newRow("600 dpi kept at 300") << QSize(4000, 3000) << 600.0 << 2000;
    QTest::newRow("300 dpi kept as it is") << QSize(4000, 3000) << 300.0 << 4000;
}

void TestImageReader::embeddedCopyStaysDisplayable()
{
    QFETCH(QSize, pixels);
    QFETCH(double, dpi);
    QFETCH(int, storedWidth);
    QImage scan(pixels, QImage::Format_Grayscale8);
    scan.fill(250);
    // Not a PNG or JPEG (a PDF scan, say): a copy is made whatever the size.
    const QByteArray stored = ScanImage::forStorage("%PDF-1.4 ...", scan, dpi);
    const QImage shown = RasterImage::decode(stored);
    QCOMPARE(shown.width(), storedWidth);
    QVERIFY(qint64(shown.width()) * shown.height() * 4 <= qint64(ImageReader::DisplayLimitMb) << 20);
    QCOMPARE_LT(qAbs(double(shown.height()) / shown.width() - double(pixels.height()) / pixels.width()), 1e-3);
}

void TestImageReader::templatePicturesAreReadTheSameWay()
{
    // What a scan is refused for, a picture in a template is refused for, with the same cause.
    QVERIFY(FixtureTools::run(m_dir.path(), {u"convert base.png -quality 95 picture.jpg"_qs,
                  u"convert base.png -rotate -90 sideways.jpg"_qs,
                  u"exiftool -q -n -Orientation=6 -overwrite_original sideways.jpg"_qs}));
    cutTo(u"picture.jpg"_qs, 0.6);
    const QByteArray cut = contents(u"picture.jpg"_qs);
    QVERIFY(RasterImage::decode(cut).isNull());
    QVERIFY2(RasterImage::unreadableReason(cut).contains(u"不完整"_qs),
             qPrintable(RasterImage::unreadableReason(cut)));
    QVERIFY_THROWS_EXCEPTION(Error, RasterImage::forEmbedding(cut));

    // A photo taken sideways is shown and embedded upright.
    const QByteArray sideways = contents(u"sideways.jpg"_qs);
    QCOMPARE(RasterImage::decode(sideways).size(), QSize(BaseWidth, BaseHeight));
    const RasterImage::Embedded embedded = RasterImage::forEmbedding(sideways);
    QCOMPARE(embedded.image.size(), QSize(BaseWidth, BaseHeight));
    QBuffer buffer;
    buffer.setData(embedded.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader plain(&buffer);
    QCOMPARE(plain.transformation(), QImageIOHandler::TransformationNone);
    QVERIFY(dark(plain.read(), InsideBox));

    // A picture that Qt's 128 MB limit would refuse is embedded scaled into it.
    QImage huge(9000, 4000, QImage::Format_Grayscale8);
    huge.fill(128);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QVERIFY(huge.save(&out, "png"));
    QVERIFY(RasterImage::decode(png).isNull());
    QVERIFY(RasterImage::unreadableReason(png).contains(u"9000 × 4000 像素"_qs));
    const RasterImage::Embedded fitted = RasterImage::forEmbedding(png);
    QVERIFY(!RasterImage::decode(fitted.data).isNull());
}

void TestImageReader::fileDialogOffersWhatIsRead()
{
    const QString filter = ScanImage::fileDialogFilter();
    for (const char *pattern : {"*.png", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.pdf"})
        QVERIFY2(filter.contains(QLatin1String(pattern)), qPrintable(filter));
    QVERIFY(!filter.contains(u"*.svg"_qs));
    // Every pattern offered other than PDF is a format the installed plugins decode.
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const QString &pattern : ImageReader::fileNamePatterns())
        QVERIFY2(supported.contains(pattern.mid(2).toLatin1()), qPrintable(pattern));
}

QTEST_MAIN(TestImageReader)
#include "tst_imagereader.moc"

/*
 * Runs the piaoju-cli background command as a separate process through cli(), on scans drawn by
 * two generators, and checks both its JSON answer and the template it writes. registersAndEmbeds
 * compares the returned pixel-to-page mapping with the transform the scan was drawn with, and the
 * rules it found with the form's boxes. It then reloads the written template and checks the stored
 * image and its placement. The refusal tests expect exit code 1, empty stdout, a reason on stderr,
 * and a template whose background is still empty or a scan left unchanged. All inputs go into the
 * one temporary folder m_dir, which every row shares.
 */
#include "clirun.h"
#include "flatbedscan.h"
#include "syntheticscan.h"

#include "form/scanregistration.h"
#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/scanimage.h"
#include "report/templatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace report;

// piaoju-cli background, run as a separate process on scans the test draws.
class TestBackgroundCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersAndEmbeds_data();
    void registersAndEmbeds();
    void refusesWhatItCannotRegister_data();
    void refusesWhatItCannotRegister();
    void marksPlaceWhatItRefused();
    void refusesBadPaths_data();
    void refusesBadPaths();

private:
    QString writeTemplate(const QSizeF &paper);
    QString writeFile(const QString &name, const QByteArray &bytes);

    // One folder for the whole run: rows reuse names such as scan.jpg or form-241x93.fr3, so a
    // later row overwrites the file an earlier row left.
    QTemporaryDir m_dir;
};

namespace {

// The same PNG without its pHYs chunk: a file that states no resolution.
QByteArray withoutResolution(const QByteArray &png)
{
    // A PNG starts with an 8-byte signature, and each chunk is a 4-byte length, a 4-byte type, the
    // data and a 4-byte CRC, hence the step of 12 + length.
    QByteArray result = png.left(8);
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        // Big-endian length: bytes 00 00 00 09 give 9, which is the data size of a pHYs chunk, so
        // 21 bytes are dropped.
        const quint32 length = (uchar(png[at]) << 24) | (uchar(png[at + 1]) << 16)
            | (uchar(png[at + 2]) << 8) | uchar(png[at + 3]);
        // Other chunks are copied whole, CRC included, so they stay valid.
        if (png.mid(at + 4, 4) != "pHYs")
            result += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return result;
}

} // namespace

QString TestBackgroundCommand::writeTemplate(const QSizeF &paper)
{
    Report report = defaultReceiptTemplate();
    Page &page = report.page(0);
    page.paperSize = paper;
    page.orientation = Page::Orientation::Portrait; // a paper named wider than high stays so
    // The name comes from the paper size, e.g. 241 x 93 gives form-241x93.fr3, so rows with the
    // same paper write the same file.
    const QString path = m_dir.filePath(QStringLiteral("form-%1x%2.fr3")
                                            .arg(paper.width())
                                            .arg(paper.height()));
    saveTemplate(report, path);
    return path;
}

QString TestBackgroundCommand::writeFile(const QString &name, const QByteArray &bytes)
{
    // On a failed open or a short write the path is empty, and the command is then given an empty
    // path.
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestBackgroundCommand::registersAndEmbeds_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("sheetEdges");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("writeBack");
    // With sheetEdges the sheet lies on a grey lid whose edges can be found; without it the scan
    // is a crop, which must be placed from its size and stated resolution.
    QTest::newRow("241x93 300dpi +1° JPEG on grey, --out")
        << QSizeF(241, 93) << 300.0 << 1.0 << true << "jpg" << false;
    QTest::newRow("241x280 600dpi -1.2° JPEG on grey, back into the template")
        << QSizeF(241, 280) << 600.0 << -1.2 << true << "jpg" << true;
    QTest::newRow("241x140 250dpi +2° PNG cropped")
        << QSizeF(241, 140) << 250.0 << 2.0 << false << "png" << false;
}

void TestBackgroundCommand::registersAndEmbeds()
{
    QFETCH(QSizeF, paper);
    QFETCH(double, dpi);
    QFETCH(double, degrees);
    QFETCH(bool, sheetEdges);
    QFETCH(QString, format);
    QFETCH(bool, writeBack);

    const QString templatePath = writeTemplate(paper);
    // Read before the run so that, with --out, the source template can be shown to be
    // byte-for-byte unchanged.
    const QByteArray templateBefore = [&] {
        QFile file(templatePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const SyntheticScan::Form form = SyntheticScan::receiptForm(paper);
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, dpi, degrees, sheetEdges,
                                                         format.toLatin1().constData());
    const QString scanPath = writeFile(u"scan."_qs + format, scan.file);
    // The writeBack row passes no --out, so the command writes into the template it was given.
    const QString outPath = writeBack ? templatePath : m_dir.filePath(u"registered.fr3"_qs);
    QStringList arguments{u"background"_qs, templatePath, scanPath};
    if (!writeBack)
        arguments << u"--out"_qs << outPath;
    const Run run = cli(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // One JSON object: the mapping of scan points onto the page, and the rules.
    QJsonParseError parseError;
    const QJsonObject answer = QJsonDocument::fromJson(run.out, &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    // QJsonObject::keys() is sorted, so this asserts exactly these four keys and no others.
    QCOMPARE(answer.keys(), (QStringList{u"method"_qs, u"pixelToPage"_qs, u"rules"_qs, u"warnings"_qs}));
    QCOMPARE(answer.value(u"method"_qs).toString(), sheetEdges ? u"sheet-edges"_qs : u"crop-and-resolution"_qs);
    const QJsonArray m = answer.value(u"pixelToPage"_qs).toArray();
    QCOMPARE(m.size(), 6);
    // The six numbers a..f map a pixel (x, y) to (a x + b y + c, d x + e y + f) in page mm.
    const auto toPage = [&](QPointF p) {
        return QPointF(m[0].toDouble() * p.x() + m[1].toDouble() * p.y() + m[2].toDouble(),
                       m[3].toDouble() * p.x() + m[4].toDouble() * p.y() + m[5].toDouble());
    };
    // The crop method has no sheet edges to measure, so it is allowed 0.3 mm instead of 0.1 mm.
    const double tolerance = sheetEdges ? 0.1 : 0.3;
    for (const QRectF &box : form.boxes)
        for (const QPointF &corner : {box.topLeft(), box.bottomRight()}) {
            // Each corner goes page mm to scan pixel with the generator's own transform, then back
            // to mm with the answer; the distance is the error in mm.
            const double error = QLineF(toPage(scan.pageToPixel.map(corner)), corner).length();
            QVERIFY2(error <= tolerance, qPrintable(QString::number(error)));
        }
    const QJsonObject rules = answer.value(u"rules"_qs).toObject();
    const auto near = [](const QJsonArray &found, double position) {
        for (const QJsonValue &value : found)
            if (qAbs(value.toDouble() - position) <= 0.1)
                return true;
        return false;
    };
    for (const QRectF &box : form.boxes) {
        QVERIFY2(near(rules.value(u"horizontal"_qs).toArray(), box.top()), qPrintable(QString::number(box.top())));
        QVERIFY(near(rules.value(u"horizontal"_qs).toArray(), box.bottom()));
        QVERIFY(near(rules.value(u"vertical"_qs).toArray(), box.left()));
        QVERIFY(near(rules.value(u"vertical"_qs).toArray(), box.right()));
    }

    // The template keeps the scan where the JSON says, and its rules.
    if (!writeBack) {
        QFile original(templatePath);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), templateBefore);
    }
    Report written;
    loadTemplate(written, outPath);
    const PageBackground &background = written.page(0).background;
    QVERIFY(!background.isEmpty());
    // The stored rotation undoes the scan's turn, so a scan turned +1° should hold about -1°, and
    // their sum stays under 0.05.
    QCOMPARE_LT(qAbs(background.rotation + degrees), 0.05);
    QVERIFY(background.rules.size() >= 4 * form.boxes.size());
    QImage stored;
    QVERIFY(stored.loadFromData(background.imageData));
    // A 600 dpi scan is kept at half its resolution; the placement does not change with it.
    // The JSON's pixels are the file's; a scan too large to read whole was read smaller (and up
    // to 7 pixels shorter at its right and bottom edges), and that is what is kept.
    const ScanImage::Scan read = ScanImage::read(scan.file);
    // Stored width is at most the read width scaled down to 300 dpi, plus 1 for rounding: a 600
    // dpi read of width W allows ceil(W / 2) + 1. At or below 300 dpi the factor is 1.
    QVERIFY(stored.width() <= qCeil(read.image.width() * qMin(1.0, 300.0 / read.dpi.x())) + 1);
    const QTransform stretched = ScanRegistration::pixelToPage(background, stored.size());
    // QTransform products apply left first: file pixels go to read-image pixels, then scale to the
    // stored image. The stored placement then maps them to page mm and must agree with the JSON
    // within 0.02 mm.
    const QTransform shrink = read.fileToImage
        * QTransform::fromScale(double(stored.width()) / read.image.width(),
                                double(stored.height()) / read.image.height());
    for (const QRectF &box : form.boxes) {
        const QPointF scanPoint = scan.pageToPixel.map(box.topLeft());
        const double error = QLineF(stretched.map(shrink.map(scanPoint)), toPage(scanPoint)).length();
        QVERIFY2(error <= 0.02, qPrintable(QString::number(error)));
    }
}

void TestBackgroundCommand::refusesWhatItCannotRegister_data()
{
    QTest::addColumn<QByteArray>("scan");
    QTest::addColumn<QString>("reason");
    const SyntheticScan::Form form = SyntheticScan::receiptForm(QSizeF(241, 93));
    QTest::newRow("cropped, no resolution in the file")
        << withoutResolution(SyntheticScan::draw(form, 200, 1, false, "png").file)
        << u"分辨率"_qs;
    QTest::newRow("not an image") << QByteArray("scanned?") << u"图片"_qs;
    // Drawn by the other generator, on a 241 × 93 form.
    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(241, 93));
    FlatbedScan::Setup lid;
    lid.dpi = 150;
    lid.glass = QSizeF(297, 420);
    lid.at = QPointF(150, 100);
    lid.lid = QColor(250, 250, 250);
    QTest::newRow("white lid") << FlatbedScan::scan(sheet, lid).file << u"看不到纸张的边缘"_qs;
    FlatbedScan::Setup crop = lid;
    // Centred on the sheet's place (150, 100) with half sizes 120.5 and 46.5, the crop is exactly
    // the 241 x 93 sheet. Only the stated 72 dpi leaves its scale unknown.
    crop.crop = QRectF(150 - 120.5, 100 - 46.5, 241, 93);
    crop.statedDpi = 72;
    crop.format = "jpg";
    QTest::newRow("crop whose JPEG says 72 dpi") << FlatbedScan::scan(sheet, crop).file
                                                 << u"72 dpi 不是扫描仪的分辨率"_qs;
    FlatbedScan::Setup photo = lid;
    photo.lid = QColor(40, 40, 40);
    photo.keystone = QPolygonF({QPointF(4, 2), QPointF(-4, 2), QPointF(0, 0), QPointF(0, 0)});
    QTest::newRow("phone photo with keystone") << FlatbedScan::scan(sheet, photo).file << u"透视"_qs;
}

void TestBackgroundCommand::refusesWhatItCannotRegister()
{
    QFETCH(QByteArray, scan);
    QFETCH(QString, reason);
    const QString templatePath = writeTemplate(QSizeF(241, 93));
    const QString scanPath = writeFile(u"bad.png"_qs, scan);
    // No --out is given, so a refusal must leave the template's background empty, as checked
    // below.
    const Run run = cli({u"background"_qs, templatePath, scanPath});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    Report unchanged;
    loadTemplate(unchanged, templatePath);
    QVERIFY(unchanged.page(0).background.isEmpty());
}

void TestBackgroundCommand::marksPlaceWhatItRefused()
{
    // A crop larger than the sheet whose place cannot be known: refused by itself, placed by two
    // box corners given as --mark.
    const FlatbedScan::Sheet sheet = FlatbedScan::shopForm(QSizeF(241, 93));
    FlatbedScan::Setup setup;
    setup.dpi = 150;
    setup.glass = QSizeF(297, 420);
    setup.at = QPointF(150, 100);
    setup.lid = QColor(250, 250, 250);
    // 250 - 241 leaves 6 mm on the left and 3 mm on the right, and 97 - 93 leaves 2 mm above and
    // below. The sheet is off-centre in the crop, so its size alone cannot place it.
    setup.crop = QRectF(150 - 120.5 - 6, 100 - 46.5 - 2, 250, 97);
    const FlatbedScan::Scan scan = FlatbedScan::scan(sheet, setup);
    const QString templatePath = writeTemplate(sheet.paper);
    const QString scanPath = writeFile(u"uncentred.png"_qs, scan.file);
    const Run refused = cli({u"background"_qs, templatePath, scanPath});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(u"--mark"_qs), qPrintable(refused.err));

    // The first rule's start and the last rule's end give two marks far apart. Each --mark is
    // pixel x, pixel y, mm x, mm y, taken from the generator's own transform.
    const QPointF a = sheet.rules.first().line.p1(), b = sheet.rules.last().line.p2();
    const auto mark = [&](QPointF mm) {
        const QPointF pixel = scan.pageToPixel.map(mm);
        return u"%1,%2,%3,%4"_qs.arg(pixel.x()).arg(pixel.y()).arg(mm.x()).arg(mm.y());
    };
    const Run placed = cli({u"background"_qs, templatePath, scanPath, u"--mark"_qs, mark(a),
                            u"--mark"_qs, mark(b)});
    QVERIFY2(placed.exitCode == 0, qPrintable(placed.err));
    const QJsonObject answer = QJsonDocument::fromJson(placed.out).object();
    QCOMPARE(answer.value(u"method"_qs).toString(), u"reference-marks"_qs);
    const QJsonArray m = answer.value(u"pixelToPage"_qs).toArray();
    // QTransform takes m11, m12, m21, m22, dx, dy with x' = m11 x + m21 y + dx. The JSON's row
    // order a, b, c, d, e, f is therefore passed as a, d, b, e, c, f.
    const QTransform toPage(m[0].toDouble(), m[3].toDouble(), m[1].toDouble(), m[4].toDouble(),
                            m[2].toDouble(), m[5].toDouble());
    QCOMPARE_LE(FlatbedScan::cornerError(sheet, scan, toPage), 0.3);
}

void TestBackgroundCommand::refusesBadPaths_data()
{
    // Which argument is bad, and how: the message must name that path; the template and the
    // scan stay as they were.
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("kind");
    QTest::newRow("template missing") << u"template"_qs << u"missing"_qs;
    QTest::newRow("template is a folder") << u"template"_qs << u"folder"_qs;
    QTest::newRow("template is a FIFO") << u"template"_qs << u"fifo"_qs;
    QTest::newRow("scan missing") << u"scan"_qs << u"missing"_qs;
    QTest::newRow("scan is a folder") << u"scan"_qs << u"folder"_qs;
    QTest::newRow("out is a folder") << u"out"_qs << u"folder"_qs;
    QTest::newRow("out is a FIFO") << u"out"_qs << u"fifo"_qs;
    QTest::newRow("out is the scan") << u"out"_qs << u"scan"_qs;
}

void TestBackgroundCommand::refusesBadPaths()
{
    QFETCH(QString, bad);
    QFETCH(QString, kind);
    const QSizeF paper(241, 93);
    QString templatePath = writeTemplate(paper);
    const SyntheticScan::Form form = SyntheticScan::receiptForm(paper);
    QString scanPath = writeFile(u"good.jpg"_qs, SyntheticScan::draw(form, 150, 1, true, "jpg").file);
    QString outPath = m_dir.filePath(u"out.fr3"_qs);
    // Removes an out.fr3 left by an earlier row.
    QFile::remove(outPath);

    const QString badPath = m_dir.filePath(u"bad-%1-%2"_qs.arg(bad, kind));
    if (kind == u"folder")
        QVERIFY(QDir().mkpath(badPath));
    else if (kind == u"fifo")
        QVERIFY(::mkfifo(QFile::encodeName(badPath).constData(), 0600) == 0);
    // For "out is the scan" the bad path is the real scan, so output would overwrite input. For
    // "missing" the bad path was never created.
    const QString path = kind == u"scan" ? scanPath : badPath;
    if (bad == u"template")
        templatePath = path;
    else if (bad == u"scan")
        scanPath = path;
    else
        outPath = path;

    // The scan is only recorded when it is a regular file; a missing or folder scan has nothing to
    // compare afterwards.
    const QByteArray scanBefore = QFileInfo(scanPath).isFile() ? [&] {
        QFile f(scanPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();
    const Run run = cli({u"background"_qs, templatePath, scanPath, u"--out"_qs, outPath});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // The message must name the bad path in native separators, so the user can see which argument
    // was wrong.
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(path)), qPrintable(run.err));
    if (kind == u"fifo")
        QVERIFY(!QFileInfo(path).isFile()); // still the FIFO, not replaced by a file
    if (!scanBefore.isEmpty()) {
        QFile f(scanPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), scanBefore);
    }
}

QTEST_MAIN(TestBackgroundCommand)
#include "tst_backgroundcommand.moc"

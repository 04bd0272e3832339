/*
 * Turns a scanned form's bytes into an upright image whose resolution can be trusted, and into
 * bytes small enough to embed in a template. readFile enforces the file and declared-size limits
 * before reading anything into memory. read() then hands a PDF to the caller's renderer, or
 * decodes the image through ImageReader within scanLimits(). It takes the resolution from the file
 * header rather than from Qt and drops values no scanner would produce. It corrects that
 * resolution for any scaling or quarter turn, and paints transparency onto white. Every step that
 * changes what the operator gave is recorded in notes. forStorage reuses the original PNG or JPEG
 * bytes when they decode to the same image; otherwise it re-encodes a scaled copy.
 */
#include "report/scanimage.h"

#include "core/error.h"
#include "report/imagereader.h"
#include "report/pdfscanpage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace report::ScanImage {

namespace {

constexpr qint64 Mb = 1024 * 1024;
// A decoder that cannot scale (TIFF, BMP ...) holds the whole image before it is scaled down:
// an A4 colour scan at 600 dpi (133 MB) fits, an A3 one does not.
constexpr qint64 MaxFullDecodeBytes = 140 * Mb;
// Read into memory whole; even an uncompressed A4 colour TIFF at 600 dpi (100 MB) fits.
constexpr qint64 MaxFileBytes = 150 * Mb;
// No scanner or camera states a resolution outside this; 1 dot per metre is a writer's mistake.
constexpr double MinCredibleDpi = 20;
constexpr double MaxCredibleDpi = 10000;

bool isPng(const QByteArray &data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray &data)
{
    return data.startsWith("\xff\xd8");
}

// A TIFF starts with its byte order: "II" for little-endian, "MM" for big-endian. Building the
// big-endian pattern with an explicit length keeps its zero byte.
bool isTiff(const QByteArray &data)
{
    return data.startsWith("II*\0") || data.startsWith(QByteArray("MM\0*", 4));
}

// Scanning starts after the 8-byte signature. pHYs stores pixels per metre when its unit byte is
// 1. Example: 11811 per metre × 0.0254 = 300.0 dpi. A null point means no usable resolution.
QPointF pngDpi(const QByteArray &data)
{
    // Chunks: length (4), type (4), data, CRC (4); pHYs must come before the image data.
    qsizetype at = 8;
    while (at + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        const QByteArray type = data.mid(at + 4, 4);
        // The scan stops at the image data, because pHYs may not follow it. It also stops at any
        // chunk length larger than the whole file, which keeps the next step from running past the
        // end.
        if (type == "IDAT" || type == "IEND" || length > quint32(data.size()))
            break;
        if (type == "pHYs" && length == 9 && at + 8 + 9 <= data.size()) {
            const char *p = data.constData() + at + 8;
            const quint32 x = qFromBigEndian<quint32>(p);
            const quint32 y = qFromBigEndian<quint32>(p + 4);
            if (p[8] != 1 || x == 0 || y == 0) // unit 0: only the aspect ratio
                return {};
            return {x * 0.0254, y * 0.0254};
        }
        // Skips the 8-byte length and type, the data, and the 4-byte CRC.
        at += 12 + qsizetype(length);
    }
    return {};
}

// Each segment is 0xFF, a marker byte, then a big-endian length that counts itself but not the
// marker. Start of scan (0xDA) and end of image (0xD9) end the walk. A length under 2 would stop
// it from moving forward, so that ends it too.
QPointF jpegDpi(const QByteArray &data)
{
    // Markers after SOI; the JFIF APP0 segment comes first when there is one.
    qsizetype at = 2;
    while (at + 4 <= data.size() && uchar(data[at]) == 0xff) {
        const uchar marker = uchar(data[at + 1]);
        const quint16 length = qFromBigEndian<quint16>(data.constData() + at + 2);
        if (marker == 0xda || marker == 0xd9 || length < 2)
            break;
        // In the APP0 payload the density unit sits at offset 7, after the 5-byte identifier and
        // the 2-byte version. Its X and Y densities follow as 16-bit values.
        if (marker == 0xe0 && length >= 14 && at + 4 + 12 <= data.size()
            && data.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const char *p = data.constData() + at + 4 + 7;
            const uchar unit = uchar(p[0]);
            const double x = qFromBigEndian<quint16>(p + 1);
            const double y = qFromBigEndian<quint16>(p + 3);
            if (x <= 0 || y <= 0)
                return {};
            // Unit 1 is dots per inch and unit 2 is dots per centimetre. Example: 118 per cm ×
            // 2.54 = 299.7 dpi. Unit 0 gives only the aspect ratio, so it counts as none.
            if (unit == 1)
                return {x, y};
            if (unit == 2)
                return {x * 2.54, y * 2.54};
            return {};
        }
        at += 2 + length;
    }
    return {};
}

// The first directory's XResolution, YResolution and ResolutionUnit (inch unless told).
QPointF tiffDpi(const QByteArray &data)
{
    const bool little = data.startsWith("II");
    // The readers return nullopt for any offset outside the data, so a corrupt offset ends the
    // walk instead of reading out of bounds.
    const auto u16 = [&](qsizetype at) -> std::optional<quint32> {
        if (at < 0 || at + 2 > data.size())
            return std::nullopt;
        return little ? qFromLittleEndian<quint16>(data.constData() + at)
                      : qFromBigEndian<quint16>(data.constData() + at);
    };
    const auto u32 = [&](qsizetype at) -> std::optional<quint32> {
        if (at < 0 || at + 4 > data.size())
            return std::nullopt;
        return little ? qFromLittleEndian<quint32>(data.constData() + at)
                      : qFromBigEndian<quint32>(data.constData() + at);
    };
    // A missing or zero denominator yields 0, which the final check then treats as no resolution.
    const auto rational = [&](qsizetype at) -> double {
        const auto numerator = u32(at), denominator = u32(at + 4);
        return numerator && denominator && *denominator ? double(*numerator) / *denominator : 0.0;
    };
    // Bytes 4 to 7 hold the offset of the first directory; a 2-byte entry count stands there.
    const std::optional<quint32> directory = u32(4);
    const std::optional<quint32> count = directory ? u16(*directory) : std::nullopt;
    if (!count)
        return {};
    double x = 0, y = 0;
    quint32 unit = 2;
    for (quint32 i = 0; i < *count; ++i) {
        // Each 12-byte entry is tag, type, count, then a 4-byte field. That field holds a
        // rational's offset, or a short value directly in its first two bytes.
        const qsizetype entry = qsizetype(*directory) + 2 + qsizetype(i) * 12;
        const auto tag = u16(entry), type = u16(entry + 2), value = u32(entry + 8);
        if (!tag || !type || !value)
            break;
        // Tags 282 and 283 are XResolution and YResolution, as rationals (type 5). Tag 296 is
        // ResolutionUnit, as a short (type 3). The unit stays at 2, inches, when the tag is
        // absent.
        if ((*tag == 282 || *tag == 283) && *type == 5)
            (*tag == 282 ? x : y) = rational(qsizetype(*value));
        else if (*tag == 296 && *type == 3)
            unit = *u16(entry + 8);
    }
    // Unit 1 means no absolute unit. Unit 3 is centimetres, so 118.11 per cm gives 300 dpi.
    if (x <= 0 || y <= 0 || unit == 1)
        return {};
    return unit == 3 ? QPointF(x * 2.54, y * 2.54) : QPointF(x, y);
}

QPointF headerDpi(const QByteArray &data)
{
    if (isPng(data))
        return pngDpi(data);
    if (isJpeg(data))
        return jpegDpi(data);
    if (isTiff(data))
        return tiffDpi(data);
    return {};
}

// Example: a PNG stating 1 dot per metre reads as 0.0254 dpi, which is below 20, so read()
// discards it and adds a note.
bool credible(const QPointF &dpi)
{
    return dpi.x() >= MinCredibleDpi && dpi.y() >= MinCredibleDpi && dpi.x() <= MaxCredibleDpi
        && dpi.y() <= MaxCredibleDpi;
}

// Shared by readFile's declared-size check and read()'s decode, so both apply the same pixel and
// full-decode bounds.
ImageReader::Limits scanLimits()
{
    return {MaxScanPixels, true, MaxFullDecodeBytes};
}

// Without a renderer a PDF is refused outright. Otherwise only the first page is rendered, within
// MaxScanPixels. fileToImage is identity because the rendering itself counts as the file's pixels.
Scan readPdf(const QByteArray &data, const PdfScanRenderer *pdf)
{
    if (!pdf)
        throw Error(QStringLiteral("这里不能读取 PDF 扫描件，请改用 PNG、JPEG 或 TIFF 图片。"));
    PdfScanPage page = pdf->renderPdf(data, MaxScanPixels);
    Scan scan;
    scan.image = std::move(page.image);
    scan.dpi = page.dpi;
    scan.format = "pdf";
    scan.pageMm = page.pageMm;
    scan.fileToImage = QTransform();
    scan.notes.append(QStringLiteral("PDF 扫描件按页面大小 %1 × %2 mm 读取，约 %3 dpi。")
                          .arg(page.pageMm.width(), 0, 'f', 1)
                          .arg(page.pageMm.height(), 0, 'f', 1)
                          .arg(page.dpi.x(), 0, 'f', 0));
    if (page.pageCount > 1)
        scan.notes.append(QStringLiteral("PDF 有 %1 页，只用第一页。").arg(page.pageCount));
    return scan;
}

} // namespace

Scan read(const QByteArray &data, const PdfScanRenderer *pdf)
{
    if (PdfScanPage::isPdf(data))
        return readPdf(data, pdf);
    ImageReader::Image decoded = ImageReader::read(data, scanLimits());
    Scan scan;
    scan.format = decoded.format;
    // The resolution comes from the raw header rather than the decoded QImage, so a file that
    // states none gives {0, 0}.
    QPointF stated = headerDpi(data);
    if (!stated.isNull() && !credible(stated)) {
        scan.notes.append(QStringLiteral("图片文件记录的分辨率（%1 × %2 dpi）不可能是扫描的分辨率，当作没有记录分辨率。")
                              .arg(stated.x(), 0, 'g', 3)
                              .arg(stated.y(), 0, 'g', 3));
        stated = {};
    }
    // The stated resolution is along the stored axes; scaling and a quarter turn change it.
    QPointF dpi(stated.x() * decoded.scaleX, stated.y() * decoded.scaleY);
    if (decoded.turnedQuarter())
        dpi = QPointF(dpi.y(), dpi.x());
    scan.dpi = dpi;
    if (const QString turned = ImageReader::describe(decoded.transformation); !turned.isEmpty())
        scan.notes.append(QStringLiteral("照片按文件记录的拍摄方向（EXIF）%1后使用。").arg(turned));
    if (decoded.wasScaled()) {
        QString note = QStringLiteral("图片有 %1 × %2 像素，按 %3 × %4 像素读取")
                           .arg(decoded.storedSize.width())
                           .arg(decoded.storedSize.height())
                           .arg(decoded.image.width())
                           .arg(decoded.image.height());
        if (!stated.isNull())
            note += QStringLiteral("（分辨率相应为约 %1 dpi）").arg(dpi.x(), 0, 'f', 0);
        scan.notes.append(note + QStringLiteral("。"));
    }
    if (decoded.imageCount > 1)
        scan.notes.append(QStringLiteral("文件有 %1 页，只用第一页。").arg(decoded.imageCount));
    // The scale factors are along the stored axes; after a quarter turn they apply to the other
    // image axes, hence the swap.
    scan.fileToImage = decoded.turnedQuarter()
        ? QTransform::fromScale(decoded.scaleY, decoded.scaleX)
        : QTransform::fromScale(decoded.scaleX, decoded.scaleY);
    scan.image = std::move(decoded.image);
    // DestinationOver paints white only beneath the existing pixels, so transparent areas become
    // white and opaque ones are unchanged. The conversion to RGB32 then drops the now-useless
    // alpha channel.
    if (scan.image.hasAlphaChannel()) {
        // Transparent parts are paper. Done in place: the registration's grey copies of an image
        // with alpha would otherwise take twice the memory.
        if (scan.image.format() != QImage::Format_ARGB32
            && scan.image.format() != QImage::Format_ARGB32_Premultiplied)
            scan.image.convertTo(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scan.image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(scan.image.rect(), Qt::white);
        painter.end();
        scan.image.convertTo(QImage::Format_RGB32);
    }
    return scan;
}

// Checks run from cheapest to most costly: on-disk size, then the size the header declares, then
// the full read and decode. Every Error is rethrown with the path in front of it.
Scan readFile(const QString &path, const PdfScanRenderer *pdf)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取扫描图片 %1：%2。").arg(path, file.errorString()));
    // The size in the message rounds up, so a file just over 150 MB reports 151 MB.
    if (file.size() > MaxFileBytes)
        throw Error(QStringLiteral("扫描图片 %1 有 %2 MB，太大了（上限 %3 MB）。请以 300 dpi 扫描，"
                                   "并存为 JPEG、PNG、PDF 或压缩的 TIFF。")
                        .arg(path)
                        .arg((file.size() + Mb - 1) / Mb)
                        .arg(MaxFileBytes / Mb));
    try {
        // A file refused for its declared size is refused before it is read into memory.
        ImageReader::checkSize(&file, scanLimits());
    } catch (const Error &error) {
        throw Error(QStringLiteral("%1：%2").arg(path, error.message()));
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("无法读取扫描图片 %1：%2。").arg(path, file.errorString()));
    try {
        Scan scan = read(data, pdf);
        // fileData is attached only here; read() on its own leaves it empty.
        scan.fileData = data;
        return scan;
    } catch (const Error &error) {
        throw Error(QStringLiteral("%1：%2").arg(path, error.message()));
    }
}

QImage decode(const QByteArray &data, const PdfScanRenderer *pdf)
{
    return read(data, pdf).image;
}

// Any failure, including a PDF with no renderer, gives {0, 0} instead of an exception.
QPointF statedDpi(const QByteArray &data, const PdfScanRenderer *pdf)
{
    try {
        return read(data, pdf).dpi;
    } catch (const Error &) {
        return {};
    }
}

// A null image returns data unchanged, as does an unscaled PNG or JPEG that decodes as stored.
QByteArray forStorage(const QByteArray &data, const QImage &image, double dpi)
{
    if (image.isNull())
        return data;
    // Scaling starts only above 315 dpi, which is 5% over MaxStoredDpi. Example: 600 dpi gives
    // factor 0.5, while 310 dpi keeps factor 1.0.
    double factor = dpi > MaxStoredDpi * 1.05 ? MaxStoredDpi / dpi : 1.0;
    // What is embedded must decode within the limit the designer and the printer read it with.
    const qint64 displayPixels = ImageReader::displayLimits().maxPixels;
    const double pixels = double(image.width()) * image.height() * factor * factor;
    // Pixel count grows with the square of the factor, hence the square root. The 0.999 keeps the
    // rounded size just inside the limit.
    if (pixels > displayPixels)
        factor *= std::sqrt(displayPixels / pixels) * 0.999;

    // The original bytes are reused only if Qt reads them at the decoded size and with no EXIF
    // turn. Otherwise the stored bytes would not match the upright image a placement was made for.
    if (factor == 1.0 && (isPng(data) || isJpeg(data))) {
        // The file itself, when it decodes to this very image (not scaled, not turned upright).
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.size() == image.size()
            && reader.transformation() == QImageIOHandler::TransformationNone)
            return data;
    }

    QImage copy = factor < 1.0
        ? image.scaled(std::max(1, qRound(image.width() * factor)),
                       std::max(1, qRound(image.height() * factor)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation)
        : image;
    // The resolution is scaled with the width. Example: a 5000-pixel image at 600 dpi, scaled to
    // 2500 pixels, is stored at 300 dpi. With dpi 0 no density is written.
    const double storedDpi = dpi > 0 ? dpi * copy.width() / image.width() : 0;
    if (storedDpi > 0) {
        copy.setDotsPerMeterX(qRound(storedDpi / 0.0254));
        copy.setDotsPerMeterY(qRound(storedDpi / 0.0254));
    }
    // Grey and bilevel scans compress best, and stay sharp, as PNG; colour as JPEG.
    const bool grey = !copy.hasAlphaChannel() && copy.allGray();
    // Grey images go out as Grayscale8 PNG, and images with alpha from a non-JPEG source as PNG.
    // All others go out as JPEG at quality 90.
    const bool png = grey || (!isJpeg(data) && copy.hasAlphaChannel());
    if (grey)
        copy.convertTo(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "png" : "jpeg");
    if (!png)
        writer.setQuality(90);
    if (!writer.write(copy))
        throw Error(QStringLiteral("无法保存扫描图片的副本：%1。").arg(writer.errorString()));
    return bytes;
}

QString fileDialogFilter()
{
    // The patterns come from ImageReader, so the dialog offers exactly what read() can decode,
    // plus PDF.
    QStringList patterns = ImageReader::fileNamePatterns();
    patterns.append(QStringLiteral("*.pdf"));
    return QStringLiteral("扫描图片 (%1)").arg(patterns.join(u' '));
}

} // namespace report::ScanImage

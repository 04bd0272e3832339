#include "report/imagereader.h"

#include "core/error.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace report {

namespace {

// No image this program uses has more pixels than an A3 sheet at 1200 dpi; a file claiming more
// is refused from its header alone, whatever the limits.
constexpr qint64 MaxStoredPixels = 300'000'000;

constexpr qint64 Mb = 1024 * 1024;

bool isPng(const QByteArray &data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray &data)
{
    return data.startsWith("\xff\xd8\xff");
}

// The offset just past the entropy-coded data that starts at `at`: the next marker that is not a
// stuffed 0xff00 or a restart marker; -1 when the data ends first.
qsizetype skipEntropyData(const QByteArray &data, qsizetype at)
{
    const char *begin = data.constData();
    const qsizetype size = data.size();
    while (at < size) {
        const void *ff = std::memchr(begin + at, 0xff, size_t(size - at));
        if (!ff)
            return -1;
        at = static_cast<const char *>(ff) - begin;
        if (at + 1 >= size)
            return -1;
        const uchar next = uchar(begin[at + 1]);
        if (next == 0x00 || next == 0xff || (next >= 0xd0 && next <= 0xd7))
            at += next == 0xff ? 1 : 2;
        else
            return at;
    }
    return -1;
}

// Walks a JPEG's segments to its end-of-image marker (after every scan of a progressive file),
// and weighs its coded data against the size its frame header declares: every 8 × 8 block of
// every component takes at least one bit of Huffman code, so a 634-byte file cannot hold
// 16000 × 16000 pixels, whatever its end marker says.
QString jpegTruncation(const QByteArray &data)
{
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    const QString noEnd = QStringLiteral("缺少 JPEG 的结束标记");
    qint64 minimumBits = 0; // from the frame header; 0 when it cannot be told
    qint64 codedBytes = 0;
    qsizetype at = 2;
    while (true) {
        if (at >= size)
            return noEnd;
        if (p[at] != 0xff)
            return {}; // not a marker: damaged in some other way, for the decoder to say
        while (at < size && p[at] == 0xff)
            ++at;
        if (at >= size)
            return noEnd;
        const uchar marker = p[at++];
        if (marker == 0xd9)
            break;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (at + 2 > size)
            return QStringLiteral("JPEG 数据在段头处中断");
        const qsizetype length = qFromBigEndian<quint16>(p + at);
        if (length < 2)
            return {};
        if (at + length > size)
            return QStringLiteral("JPEG 的一段数据只有 %1 字节，应有 %2 字节").arg(size - at).arg(length);
        // Huffman-coded frames (SOF0-3, 5-7); arithmetic coding can take less than a bit a block.
        const bool huffmanFrame = marker >= 0xc0 && marker <= 0xc7 && marker != 0xc4;
        if (huffmanFrame && length >= 8) {
            const qint64 height = qFromBigEndian<quint16>(p + at + 3);
            const qint64 width = qFromBigEndian<quint16>(p + at + 5);
            const int components = p[at + 7];
            if (length >= 8 + 3 * components && components > 0) {
                int maxH = 1, maxV = 1;
                for (int c = 0; c < components; ++c) {
                    maxH = std::max(maxH, p[at + 9 + 3 * c] >> 4);
                    maxV = std::max(maxV, p[at + 9 + 3 * c] & 15);
                }
                for (int c = 0; c < components; ++c) {
                    const int h = std::max(1, p[at + 9 + 3 * c] >> 4);
                    const int v = std::max(1, p[at + 9 + 3 * c] & 15);
                    const qint64 across = ((width * h + maxH - 1) / maxH + 7) / 8;
                    const qint64 down = ((height * v + maxV - 1) / maxV + 7) / 8;
                    minimumBits += across * down;
                }
            }
        }
        at += length;
        if (marker == 0xda) {
            const qsizetype start = at;
            at = skipEntropyData(data, at);
            if (at < 0)
                return QStringLiteral("JPEG 的图像数据在结束标记之前中断");
            codedBytes += at - start;
        }
    }
    if (codedBytes * 8 < minimumBits)
        return QStringLiteral("JPEG 的图像数据只有 %1 字节，装不下文件头声明的图片大小").arg(codedBytes);
    return {};
}

// Walks a PNG's chunks to IEND.
QString pngTruncation(const QByteArray &data)
{
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    qsizetype at = 8;
    while (true) {
        if (at + 8 > size)
            return QStringLiteral("缺少 PNG 的结束块 IEND");
        const quint32 length = qFromBigEndian<quint32>(p + at);
        if (length > 0x7fffffffu)
            return {};
        if (at + 12 + qsizetype(length) > size)
            return QStringLiteral("PNG 的 %1 块只有 %2 字节，应有 %3 字节")
                .arg(QString::fromLatin1(data.mid(at + 4, 4).toPercentEncoding()))
                .arg(std::max<qsizetype>(0, size - at - 12))
                .arg(length);
        if (std::memcmp(p + at + 4, "IEND", 4) == 0)
            return {};
        at += 12 + qsizetype(length);
    }
}

// A progressive JPEG is decoded whole before Qt can scale it.
bool isProgressiveJpeg(const QByteArray &data)
{
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    qsizetype at = 2;
    while (at + 4 <= data.size() && p[at] == 0xff) {
        const uchar marker = p[at + 1];
        if (marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce)
            return true;
        if ((marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            || marker == 0xda)
            return false;
        at += 2 + qFromBigEndian<quint16>(p + at + 2);
    }
    return false;
}

// An interlaced (Adam7) PNG is decoded whole before Qt can scale it.
bool isInterlacedPng(const QByteArray &data)
{
    return isPng(data) && data.size() > 28 && data.mid(12, 4) == "IHDR" && data[28] != 0;
}

// The pages (image file directories) of a TIFF; Qt's own count reads from the wrong place.
int tiffPageCount(const QByteArray &data)
{
    const bool little = data.startsWith("II*");
    if (!little && !data.startsWith(QByteArray("MM\0*", 4)))
        return 1;
    const auto read32 = [&](qsizetype at) -> qint64 {
        if (at < 0 || at + 4 > data.size())
            return -1;
        return little ? qFromLittleEndian<quint32>(data.constData() + at)
                      : qFromBigEndian<quint32>(data.constData() + at);
    };
    const auto read16 = [&](qsizetype at) -> qint64 {
        if (at < 0 || at + 2 > data.size())
            return -1;
        return little ? qFromLittleEndian<quint16>(data.constData() + at)
                      : qFromBigEndian<quint16>(data.constData() + at);
    };
    int pages = 0;
    qint64 directory = read32(4);
    // Each directory lies after the one before it in every file met so far; a loop ends here.
    for (qint64 previous = -1; directory > previous && pages < 10000; ++pages) {
        const qint64 entries = read16(directory);
        if (entries < 0)
            break;
        previous = directory;
        directory = read32(directory + 2 + entries * 12);
        if (directory <= 0) {
            ++pages;
            break;
        }
    }
    return std::max(1, pages);
}

int bytesPerPixel(QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    // Decoders often expand palette and grey images to 32 bits a pixel on the way (an
    // interlaced palette PNG does), so no image is weighed at less.
    return std::max(4, bits / 8);
}

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + Mb - 1) / Mb);
}

Error tooLarge(const QSize &size, qint64 needed, qint64 limit)
{
    return Error(QStringLiteral("图片太大：%1 × %2 像素，解码需要约 %3 MB 内存，超过了 %4 MB 的上限。"
                                "请以 300 dpi 扫描或存为 JPEG、PNG、PDF，或者换用较小的图片。")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(megabytes(needed), megabytes(limit)));
}

// How an image is decoded within limits, decided from its header alone; throws Error when it
// cannot be.
struct DecodePlan
{
    enum class Mode { AsStored, PngScaled, JpegScaled, FullThenScale };
    Mode mode = Mode::AsStored;
    QSize stored;
    QSize target; // as the decoder gives it
    QRect clip;   // JpegScaled: the stored pixels kept
    int allocationLimitMb = 0;
};

DecodePlan planDecoding(QImageReader &reader, const QByteArray &head, const ImageReader::Limits &limits)
{
    DecodePlan plan;
    plan.stored = reader.size();
    const QSize stored = plan.stored;
    if (!stored.isValid() || stored.isEmpty())
        throw Error(QStringLiteral("图片无法读取：读不出图片的尺寸（%1）。").arg(reader.errorString()));
    const QByteArray format = reader.format().toLower();
    const qint64 pixels = qint64(stored.width()) * stored.height();
    const qint64 fullBytes = pixels * bytesPerPixel(reader.imageFormat());
    if (pixels > MaxStoredPixels)
        throw tooLarge(stored, fullBytes, limits.maxDecodeBytes);
    plan.allocationLimitMb =
        int(std::max<qint64>(limits.maxDecodeBytes, ImageReader::DisplayLimitMb * Mb) / Mb) + 1;
    plan.target = stored;
    if (pixels <= limits.maxPixels) {
        if (fullBytes > limits.maxDecodeBytes)
            throw tooLarge(stored, fullBytes, limits.maxDecodeBytes);
        return plan;
    }
    if (!limits.scaleDown)
        throw tooLarge(stored, fullBytes, limits.maxDecodeBytes);
    const double factor = std::sqrt(double(limits.maxPixels) / double(pixels));
    plan.target = QSize(std::max(1, int(stored.width() * factor)), std::max(1, int(stored.height() * factor)));
    if (format == "png" && !isInterlacedPng(head)) {
        // Qt's PNG decoder scales row by row: only the smaller image is ever held, though Qt
        // weighs the full size against its allocation limit.
        plan.mode = DecodePlan::Mode::PngScaled;
        plan.allocationLimitMb = int(std::max<qint64>(plan.allocationLimitMb,
                                                      std::max(fullBytes, pixels * 4) / Mb + 1));
    } else if ((format == "jpeg" || format == "jpg") && !isProgressiveJpeg(head)) {
        // libjpeg scales by 1/2, 1/4 or 1/8 while decoding. Cut to a multiple of that (at most 7
        // pixels off the right and bottom edges) so that nothing is scaled a second time.
        plan.mode = DecodePlan::Mode::JpegScaled;
        int divisor = 2;
        while (divisor < 8
               && qint64(stored.width() / divisor) * (stored.height() / divisor) > limits.maxPixels)
            divisor *= 2;
        const QSize kept(stored.width() / divisor * divisor, stored.height() / divisor * divisor);
        plan.clip = QRect(QPoint(0, 0), kept);
        plan.target = kept / divisor;
    } else {
        // A decoder that cannot scale (TIFF, BMP, an interlaced PNG ...) holds the full image.
        if (fullBytes > limits.maxDecodeBytes)
            throw tooLarge(stored, fullBytes, limits.maxDecodeBytes);
        plan.mode = DecodePlan::Mode::FullThenScale;
    }
    return plan;
}

} // namespace

ImageReader::Limits ImageReader::displayLimits()
{
    constexpr qint64 bytes = qint64(DisplayLimitMb) * Mb;
    return {bytes / 4, false, bytes};
}

QByteArray ImageReader::formatOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.format();
}

bool ImageReader::isRasterFormat(const QByteArray &format)
{
    static const QByteArray raster[] = {"png", "jpeg", "jpg", "bmp", "gif", "pbm",  "pgm",
                                        "ppm", "tif",  "tiff", "webp", "ico", "cur"};
    const QByteArray lower = format.toLower();
    return std::find(std::begin(raster), std::end(raster), lower) != std::end(raster);
}

QString ImageReader::truncation(const QByteArray &data)
{
    if (isJpeg(data))
        return jpegTruncation(data);
    if (isPng(data))
        return pngTruncation(data);
    return {};
}

ImageReader::Image ImageReader::read(const QByteArray &data, const Limits &limits)
{
    if (data.isEmpty())
        throw Error(QStringLiteral("图片文件是空的。"));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Image result;
    result.format = reader.format();
    if (!isRasterFormat(result.format))
        throw Error(QStringLiteral("文件不是可以读取的图片（支持 %1）。")
                        .arg(fileNamePatterns().join(u' ')));
    // QImageReader fills a cut-off image's missing rows with grey and calls it a success.
    if (const QString cut = truncation(data); !cut.isEmpty())
        throw Error(QStringLiteral("图片文件不完整（%1），可能在传送或复制时被截断。请重新扫描或重新复制这个文件。")
                        .arg(cut));

    const DecodePlan plan = planDecoding(reader, data, limits);
    const QSize stored = plan.stored;
    result.storedSize = stored;
    const QByteArray format = result.format.toLower();
    result.imageCount = format == "tiff" || format == "tif" ? tiffPageCount(data)
                                                            : std::max(1, reader.imageCount());
    QSize target = plan.target;
    const bool scaleAfter = plan.mode == DecodePlan::Mode::FullThenScale
        || (plan.mode == DecodePlan::Mode::JpegScaled
            && qint64(target.width()) * target.height() > limits.maxPixels);
    if (plan.mode == DecodePlan::Mode::PngScaled) {
        reader.setScaledSize(target);
    } else if (plan.mode == DecodePlan::Mode::JpegScaled) {
        reader.setClipRect(plan.clip);
        reader.setScaledSize(target);
    }
    const int allocationLimitMb = plan.allocationLimitMb;

    // Above Qt's own 128 MB only where the limits allow it; never for more than the limits.
    reader.setAllocationLimit(allocationLimitMb);
    reader.setAutoTransform(true); // a phone photo stored sideways is turned upright
    QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("图片无法解码：%1。").arg(reader.errorString()));
    result.transformation = reader.transformation();

    // The decoded size along the stored image's axes, for the scale.
    QSize decoded = image.size();
    if (result.turnedQuarter())
        decoded.transpose();
    const QSize source = reader.clipRect().isValid() ? reader.clipRect().size() : stored;
    result.scaleX = double(decoded.width()) / source.width();
    result.scaleY = double(decoded.height()) / source.height();
    if (scaleAfter) {
        const double factor = std::sqrt(double(limits.maxPixels) / (double(image.width()) * image.height()));
        const QSize smaller(std::max(1, int(image.width() * factor)), std::max(1, int(image.height() * factor)));
        image = image.scaled(smaller, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QSize along = smaller;
        if (result.turnedQuarter())
            along.transpose();
        result.scaleX *= double(along.width()) / decoded.width();
        result.scaleY *= double(along.height()) / decoded.height();
    }
    result.image = image;
    return result;
}

void ImageReader::checkSize(QIODevice *device, const Limits &limits)
{
    const qint64 at = device->pos();
    const QByteArray head = device->peek(1 << 20);
    {
        QImageReader reader(device);
        if (isRasterFormat(reader.format()))
            planDecoding(reader, head, limits);
    }
    device->seek(at);
}

QStringList ImageReader::fileNamePatterns()
{
    QStringList patterns;
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const QByteArray &format : supported) {
        if (isRasterFormat(format) && format != "cur" && format != "ico")
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    }
    return patterns;
}

QString ImageReader::describe(QImageIOHandler::Transformations transformation)
{
    switch (int(transformation)) {
    case QImageIOHandler::TransformationNone: return {};
    case QImageIOHandler::TransformationMirror: return QStringLiteral("左右翻转");
    case QImageIOHandler::TransformationFlip: return QStringLiteral("上下翻转");
    case QImageIOHandler::TransformationRotate180: return QStringLiteral("旋转 180°");
    case QImageIOHandler::TransformationRotate90: return QStringLiteral("顺时针旋转 90°");
    case QImageIOHandler::TransformationMirrorAndRotate90: return QStringLiteral("左右翻转后顺时针旋转 90°");
    case QImageIOHandler::TransformationFlipAndRotate90: return QStringLiteral("上下翻转后顺时针旋转 90°");
    case QImageIOHandler::TransformationRotate270: return QStringLiteral("逆时针旋转 90°");
    }
    return {};
}

} // namespace report

#include "report/scanimage.h"

#include "core/error.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPointF>
#include <QtEndian>

namespace report::ScanImage {

namespace {

// An A4 colour scan at 600 dpi decodes to about 140 MB of 32-bit pixels; Qt refuses anything
// above 128 MB unless told otherwise. 1 GB still stops a hostile file claiming a huge size.
constexpr int AllocationLimitMb = 1024;

bool isPng(const QByteArray &data)
{
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

bool isJpeg(const QByteArray &data)
{
    return data.startsWith("\xff\xd8");
}

QPointF pngDpi(const QByteArray &data)
{
    // Chunks: length (4), type (4), data, CRC (4); pHYs must come before the image data.
    qsizetype at = 8;
    while (at + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        const QByteArray type = data.mid(at + 4, 4);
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
        at += 12 + qsizetype(length);
    }
    return {};
}

QPointF jpegDpi(const QByteArray &data)
{
    // Markers after SOI; the JFIF APP0 segment comes first when there is one.
    qsizetype at = 2;
    while (at + 4 <= data.size() && uchar(data[at]) == 0xff) {
        const uchar marker = uchar(data[at + 1]);
        const quint16 length = qFromBigEndian<quint16>(data.constData() + at + 2);
        if (marker == 0xda || marker == 0xd9 || length < 2)
            break;
        if (marker == 0xe0 && length >= 14 && at + 4 + 12 <= data.size()
            && data.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const char *p = data.constData() + at + 4 + 7;
            const uchar unit = uchar(p[0]);
            const double x = qFromBigEndian<quint16>(p + 1);
            const double y = qFromBigEndian<quint16>(p + 3);
            if (x <= 0 || y <= 0)
                return {};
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

} // namespace

QImage decode(const QByteArray &data)
{
    if (data.isEmpty())
        throw Error(QStringLiteral("图片文件是空的。"));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(AllocationLimitMb);
    if (!reader.canRead())
        throw Error(QStringLiteral("文件不是可以读取的图片（支持 PNG、JPEG 等格式）。"));
    const QSize size = reader.size();
    QImage image = reader.read();
    if (image.isNull()) {
        if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(AllocationLimitMb) << 20)
            throw Error(QStringLiteral("图片太大（%1 × %2 像素），请以不超过 600 dpi 的分辨率扫描。")
                            .arg(size.width())
                            .arg(size.height()));
        throw Error(QStringLiteral("图片无法读取：%1。").arg(reader.errorString()));
    }
    return image;
}

QPointF statedDpi(const QByteArray &data)
{
    if (isPng(data))
        return pngDpi(data);
    if (isJpeg(data))
        return jpegDpi(data);
    return {};
}

QByteArray forStorage(const QByteArray &data, const QImage &image, double dpi)
{
    if (dpi <= MaxStoredDpi * 1.05)
        return data;
    const QSize size(qRound(image.width() * MaxStoredDpi / dpi),
                     qRound(image.height() * MaxStoredDpi / dpi));
    QImage smaller = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    smaller.setDotsPerMeterX(qRound(MaxStoredDpi / 0.0254));
    smaller.setDotsPerMeterY(qRound(MaxStoredDpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, isJpeg(data) ? "jpeg" : "png");
    if (isJpeg(data))
        writer.setQuality(90);
    if (!writer.write(smaller))
        return data;
    return bytes;
}

} // namespace report::ScanImage

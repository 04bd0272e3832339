#include "report/rasterimage.h"

#include <QBuffer>
#include <QImageReader>

namespace report {

bool RasterImage::isRasterFormat(const QByteArray &format)
{
    static const QByteArray raster[] = {"png", "jpeg", "jpg", "bmp", "gif", "pbm",  "pgm",
                                        "ppm", "tif",  "tiff", "webp", "ico", "cur"};
    const QByteArray lower = format.toLower();
    for (const QByteArray &known : raster) {
        if (lower == known)
            return true;
    }
    return false;
}

QImage RasterImage::decode(const QByteArray &data, QByteArray *format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Recognised from the bytes alone, before any decoder sees them.
    const QByteArray recognised = reader.format();
    if (format)
        *format = recognised;
    if (!isRasterFormat(recognised))
        return {};
    return reader.read();
}

QString RasterImage::unreadableReason(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format().startsWith("svg"))
        return QStringLiteral("SVG 矢量图不能打印，请在设计器中改用 PNG、JPEG 或 BMP 图片。");
    const QSize size = reader.size();
    const int limitMb = QImageReader::allocationLimit();
    if (size.isValid() && limitMb > 0) {
        // Qt decodes at 4 bytes per pixel for most formats; that is what the limit weighs.
        const double neededMb = double(size.width()) * size.height() * 4 / (1024.0 * 1024.0);
        if (neededMb > limitMb) {
            return QStringLiteral("图片有 %1 × %2 像素，解码需要约 %3 MB 内存，超过了每张图片 %4 MB 的上限，请在设计器中换用较小的图片。")
                .arg(size.width())
                .arg(size.height())
                .arg(qRound64(neededMb))
                .arg(limitMb);
        }
    }
    return QStringLiteral("图片数据无法识别，请在设计器中重新载入图片。");
}

} // namespace report

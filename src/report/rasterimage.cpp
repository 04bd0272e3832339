/*
 * Wraps ImageReader for template pictures. decode and unreadableReason read within displayLimits:
 * decode returns a null image on Error, while unreadableReason turns that Error, or an SVG format,
 * into an operator message. forEmbedding reads with scaling allowed and either keeps the file's
 * bytes or re-encodes the result.
 */
#include "report/rasterimage.h"

#include "core/error.h"
#include "report/imagereader.h"

#include <QBuffer>
#include <QImageWriter>

namespace report {

bool RasterImage::isRasterFormat(const QByteArray &format)
{
    return ImageReader::isRasterFormat(format);
}

QImage RasterImage::decode(const QByteArray &data, QByteArray *format)
{
    // Recognised from the bytes alone, before any decoder sees them.
    if (format)
        *format = ImageReader::formatOf(data);
    try {
        // An Error becomes a null image; unreadableReason repeats the same read to recover why.
        return ImageReader::read(data, ImageReader::displayLimits()).image;
    } catch (const Error &) {
        return {};
    }
}

QString RasterImage::unreadableReason(const QByteArray &data)
{
    if (ImageReader::formatOf(data).startsWith("svg"))
        return QStringLiteral("SVG 矢量图不能打印，请在设计器中改用 PNG、JPEG 或 BMP 图片。");
    try {
        ImageReader::read(data, ImageReader::displayLimits());
    } catch (const Error &error) {
        return error.message() + QStringLiteral("请在设计器中重新载入图片。");
    }
    return {};
}

RasterImage::Embedded RasterImage::forEmbedding(const QByteArray &file)
{
    if (ImageReader::formatOf(file).startsWith("svg"))
        throw Error(QStringLiteral("SVG 矢量图不能打印，请改用 PNG、JPEG 或 BMP 图片。"));
    ImageReader::Limits limits = ImageReader::displayLimits();
    limits.scaleDown = true;
    ImageReader::Image read = ImageReader::read(file, limits);
    // The original bytes are kept only when the read neither scaled the image nor needed an
    // orientation transform; otherwise JPEG stays JPEG at quality 90 and every other format
    // becomes PNG.
    if (!read.wasScaled() && read.transformation == QImageIOHandler::TransformationNone)
        return {file, read.image};
    const bool jpeg = read.format == "jpeg" || read.format == "jpg";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(90);
    if (!writer.write(read.image))
        throw Error(QStringLiteral("无法保存图片的副本：%1。").arg(writer.errorString()));
    return {bytes, read.image};
}

} // namespace report

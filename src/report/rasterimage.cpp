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

} // namespace report

#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <QStringList>

namespace report {

// The one reader of raster image files (PNG, JPEG, TIFF, BMP ...) for scans, pictures and page
// backgrounds: it refuses truncated files and sizes beyond its limits before decoding anything,
// scales large images while decoding where the format allows, and turns a photo upright by its
// EXIF orientation. Vector images (SVG) are never read: they may name other files to pull in.
class ImageReader
{
public:
    struct Limits
    {
        // Decoded images above this many pixels are scaled down (scaleDown) or refused.
        qint64 maxPixels = 0;
        bool scaleDown = false;
        // The memory a decoder that cannot scale while decoding may take for the full image.
        qint64 maxDecodeBytes = 0;
    };

    // Qt's own allocation limit (QImageReader::allocationLimit), 128 MB: what a picture or page
    // background embedded in a template must fit in to be shown and printed.
    static constexpr int DisplayLimitMb = 128;
    static Limits displayLimits();

    struct Image
    {
        QImage image;
        QByteArray format;   // as QImageReader names it: "png", "jpeg", "tiff" ...
        QSize storedSize;    // pixels as the file stores them, before orientation and scaling
        // Decoded pixels per stored pixel, along the stored image's own axes.
        double scaleX = 1;
        double scaleY = 1;
        // The EXIF orientation that was applied (none, or a turn and/or mirror).
        QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
        int imageCount = 1; // pages of a multi-page TIFF; only the first is read

        bool wasScaled() const { return scaleX != 1 || scaleY != 1; }
        bool turnedQuarter() const { return transformation & QImageIOHandler::TransformationRotate90; }
    };

    // Decodes data within limits. Throws Error saying why when the data is no raster image this
    // program reads, is cut short, or is larger than the limits allow.
    static Image read(const QByteArray &data, const Limits &limits);

    // Throws the Error read() would throw for the image's declared size, from its header alone
    // (the file need not be read into memory for that). The device is left where it was.
    static void checkSize(QIODevice *device, const Limits &limits);

    // The format recognised from the bytes alone, before any decoder sees them; empty when none.
    static QByteArray formatOf(const QByteArray &data);
    static bool isRasterFormat(const QByteArray &format);

    // Why a JPEG or PNG is incomplete (its end-of-image marker or IEND chunk missing, a segment
    // or chunk running past the end of the data); empty when it is whole or cannot be told.
    static QString truncation(const QByteArray &data);

    // File name patterns of the raster formats the installed Qt image plugins read, for the
    // file dialogs, e.g. "*.png *.jpg *.jpeg *.tif *.tiff".
    static QStringList fileNamePatterns();

    // The orientation applied, in the operator's words ("顺时针旋转 90°"); empty for none.
    static QString describe(QImageIOHandler::Transformations transformation);
};

} // namespace report

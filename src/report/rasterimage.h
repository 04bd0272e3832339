#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

// Pictures and page backgrounds are raster images only. A vector image (SVG) may name other files
// that the decoder would read while drawing, pulling whatever they hold into the print.
class RasterImage
{
public:
    // The formats read, as QImageReader names them.
    static bool isRasterFormat(const QByteArray &format);

    // The image, or a null image when data is not a raster image this program reads. format, when
    // given, receives the format the data was recognised as (empty when none).
    static QImage decode(const QByteArray &data, QByteArray *format = nullptr);

    // Why decode() gave a null image, in the operator's words: a vector image is refused, and a
    // picture beyond Qt's decoding memory limit says how large it is and which limit it breaks,
    // so the operator knows to use a smaller picture rather than look for damage.
    static QString unreadableReason(const QByteArray &data);
};

} // namespace report

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

// Pictures and page backgrounds as a template embeds them, read through ImageReader within Qt's
// display limit: raster images only (a vector image (SVG) may name other files that the decoder
// would read while drawing, pulling whatever they hold into the print), never a cut-off file.
class RasterImage
{
public:
    // The formats read, as QImageReader names them.
    static bool isRasterFormat(const QByteArray &format);

    // The image, or a null image when data is not a raster image this program reads. format, when
    // given, receives the format the data was recognised as (empty when none).
    static QImage decode(const QByteArray &data, QByteArray *format = nullptr);

    // Why decode() gave a null image, in the operator's words: a vector image is refused, a
    // cut-off file says so, and a picture beyond the decoding memory limit says how large it is
    // and which limit it breaks, so the operator knows to use a smaller picture rather than look
    // for damage.
    static QString unreadableReason(const QByteArray &data);

    // A picture file made ready to embed: the file's own bytes when they decode as they are
    // within the display limit, else a copy turned upright (EXIF) and scaled into the limit, as
    // JPEG for a JPEG and PNG for anything else. Throws Error saying why the file cannot be used.
    struct Embedded
    {
        QByteArray data;
        QImage image; // data decoded
    };
    static Embedded forEmbedding(const QByteArray &file);
};

} // namespace report

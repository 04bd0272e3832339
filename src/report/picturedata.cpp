/*
 * Explains why picture bytes fail to load. It reads only the header for the pixel size and weighs
 * a four-byte-per-pixel decode against Qt's per-image limit, naming both when exceeded. Otherwise
 * it gives the generic unrecognised-data message.
 */
#include "report/picturedata.h"

#include <QBuffer>
#include <QImageReader>

namespace report {

QString unreadablePictureReason(const QByteArray &imageData)
{
    // QBuffer needs a non-const array, hence the copy.
    QByteArray data = imageData;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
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

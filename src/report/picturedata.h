#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Why a picture object's image data does not load into a QImage, in the operator's words: a
// picture beyond Qt's decoding memory limit says how large it is and which limit it breaks, so
// the operator knows to use a smaller picture rather than look for damage.
QString unreadablePictureReason(const QByteArray &imageData);

} // namespace report

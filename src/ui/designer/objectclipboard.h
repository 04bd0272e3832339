#pragma once

#include "report/reportobject.h"

#include <QList>

class QMimeData;

namespace designer {

// Objects on the clipboard under a mime type of our own. The payload is a small template in our
// file format (one page, one band holding the objects), so copy and paste reuse the reader and
// writer and carry every property, embedded pictures included.
class ObjectClipboard
{
public:
    static constexpr const char *MimeType = "application/x-piaoju-report-objects";

    static QMimeData *toMimeData(const QList<report::ReportObject> &objects);
    // The objects, or none when the data is not ours or cannot be read.
    static QList<report::ReportObject> fromMimeData(const QMimeData *data);

    // Moves every pasted object that lands exactly on a taken place (an object already in the
    // band, or one pasted before it) down and right by offset until it lies alone, so every copy
    // stays visible. Linear in the objects however many land alike: each place remembers where
    // the last copy onto it ended up.
    static void moveOffTaken(QList<report::ReportObject> &objects, const QList<QRectF> &taken,
                             double offset);
};

} // namespace designer

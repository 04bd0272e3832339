#pragma once

#include <QString>

namespace report { struct PreparedReport; }

// Saves and opens prepared reports (the pages the preview shows) in a file of our own, so an
// operator can keep a printed receipt exactly as it was laid out and print it again later.
//
// Format (".pjp"), a QDataStream at Qt_6_0, big-endian:
//   quint32 magic 0x504A5052 ("PJPR"), quint16 version (1)
//   quint32 page count, then per page:
//     QSizeF size (mm), quint32 item count, then per item:
//       qint32 kind, QRectF rect (mm), QString text,
//       font: QString family, double pointSize, bool bold, bool italic, bool underline,
//             QColor colour,
//       qint32 hAlign, qint32 vAlign, bool wordWrap,
//       frame: qint32 sides, double width (mm), QColor colour,
//       QColor fill, QImage image, bool keepAspectRatio, qint32 sourceId
// A later version may append fields; a reader refuses versions newer than it knows. The error
// lines of the run are not stored: they were shown when the report was prepared.
namespace PreparedReportFile {

inline constexpr const char *Suffix = "pjp";

// Both throw Error with a message the operator can act on.
void save(const report::PreparedReport &prepared, const QString &path);
report::PreparedReport load(const QString &path);

} // namespace PreparedReportFile

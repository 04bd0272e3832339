#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

// A scanned paper form as its file holds it: decoding with a clear reason when that fails, the
// resolution the file states, and a smaller copy for embedding in a template.
namespace ScanImage {

// Decodes an image file's bytes. Scans up to A4 at 600 dpi in colour are allowed, beyond Qt's
// default allocation limit. Throws Error saying why when the bytes are no readable image.
QImage decode(const QByteArray &data);

// The resolution (dots per inch, x and y) the file itself states: a PNG's pHYs chunk in metres,
// a JPEG's JFIF density in inches or centimetres. {0, 0} when the file states none (a JPEG with
// only an aspect ratio, a PNG without pHYs), which Qt would otherwise report as 96 dpi.
QPointF statedDpi(const QByteArray &data);

// Image bytes to embed for a scan at dpi: the scan itself when its resolution is at most
// MaxStoredDpi, else a copy scaled down to about MaxStoredDpi in the scan's own format (JPEG stays
// JPEG, anything else becomes PNG). The copy covers the same sheet area, so a placement made for
// the scan holds for it unchanged.
constexpr double MaxStoredDpi = 300.0; // 0.085 mm per pixel: finer than the placement needs
QByteArray forStorage(const QByteArray &data, const QImage &image, double dpi);

} // namespace ScanImage

} // namespace report

#pragma once

#include "report/pdfscanpage.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

namespace report {

// A scanned paper form as its file holds it (PNG, JPEG, TIFF, or a PDF as office copiers send
// it): decoded within memory bounds, upright, with the resolution it truly has, and a copy small
// enough to embed in a template and show again.
namespace ScanImage {

struct Scan
{
    QImage image;        // upright (EXIF orientation applied), scaled down when very large
    QPointF dpi;         // of image as decoded, x and y; {0, 0} when the file states none worth trusting
    QByteArray format;   // "png", "jpeg", "tiff", "pdf" ...
    QSizeF pageMm;       // a PDF's page size, the scanned area's true size; empty for images
    QStringList notes;   // what was done to read it, in the operator's words; empty when nothing
    // The file's own pixels, turned upright, to image's: a scale when the scan was read smaller
    // (for a PDF, the rendering is the file's pixels).
    QTransform fileToImage;
    QByteArray fileData; // the file's bytes, from readFile() only
};

// Every scan is decoded to at most this many pixels (A4 at 500 dpi fits whole); larger scans are
// scaled down while decoding and their resolution adjusted, so millimetres stay right. With the
// registration's own working copies, a scan then needs well under 400 MB at its peak.
constexpr qint64 MaxScanPixels = 24'000'000;

// Decodes a scan's bytes; a PDF is rendered by pdf (the form's scan module), and refused without
// one. Throws Error saying why when they are no readable image or PDF, are cut short, or are too
// large to read within bounds.
Scan read(const QByteArray &data, const PdfScanRenderer *pdf = nullptr);

// Reads and decodes the scan file at path; an Error names the file.
Scan readFile(const QString &path, const PdfScanRenderer *pdf = nullptr);

// read(data, pdf).image, for callers that need only the pixels.
QImage decode(const QByteArray &data, const PdfScanRenderer *pdf = nullptr);

// read(data).dpi, {0, 0} also when data cannot be read: the resolution of decode(data)'s image.
// A PNG's pHYs, a JPEG's JFIF density, a TIFF's resolution tags; Qt would report 96 dpi for a file
// that states none. A stated resolution below 20 dpi or above 10000 dpi (1 dot per metre, say) is
// no scanner's and counts as none.
QPointF statedDpi(const QByteArray &data, const PdfScanRenderer *pdf = nullptr);

// Image bytes to embed for a scan decoded into image at dpi: the file itself when it is a PNG or
// JPEG decoded as stored, at most MaxStoredDpi and within the display limit; else a copy scaled
// down to about MaxStoredDpi and into the display limit, as JPEG (a JPEG or colour source) or PNG
// (grey or bilevel). The copy covers the same area, so a placement made for image holds for it.
constexpr double MaxStoredDpi = 300.0; // 0.085 mm per pixel: finer than the placement needs
QByteArray forStorage(const QByteArray &data, const QImage &image, double dpi);

// The file dialog's filter: exactly the formats read here, PDF included.
QString fileDialogFilter();

} // namespace ScanImage

} // namespace report

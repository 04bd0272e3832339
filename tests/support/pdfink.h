#pragma once

// Where the ink of a printed PDF lands: the page rendered by pdftoppm and the inked box of an
// area, in mm. Shared by the tests that compare real prints with their template.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <QtMath>

#include <climits>

namespace PdfInk {

enum class Colours { Grey, Colour };

// The first page rendered at dpi by pdftoppm, in grey or in colour; null when it cannot be
// rendered.
inline QImage render(const QString &pdf, int dpi, Colours colours = Colours::Grey)
{
    QTemporaryDir dir;
    QProcess process;
    const bool grey = colours == Colours::Grey;
    process.start(QStringLiteral("pdftoppm"), {grey ? QStringLiteral("-gray") : QStringLiteral("-png"),
                                               QStringLiteral("-r"), QString::number(dpi),
                                               QStringLiteral("-singlefile"), pdf,
                                               dir.filePath(QStringLiteral("page"))});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QImage(dir.filePath(grey ? QStringLiteral("page.pgm") : QStringLiteral("page.png")));
}

// Ink as a grey render shows it: a dark pixel.
inline bool dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Blue ink (a colour render): at least half covered with blue.
inline bool blue(QRgb pixel)
{
    return qBlue(pixel) - qMax(qRed(pixel), qGreen(pixel)) >= 128;
}

// The part of image within areaMm (mm from the sheet's corner) that isInk, in mm; null when
// there is none.
inline QRectF inkBox(const QImage &image, const QRectF &areaMm, int dpi, bool (*isInk)(QRgb) = dark)
{
    const double pxPerMm = dpi / 25.4;
    const QRect area = QRect(qFloor(areaMm.left() * pxPerMm), qFloor(areaMm.top() * pxPerMm),
                             qCeil(areaMm.width() * pxPerMm), qCeil(areaMm.height() * pxPerMm))
                           .intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y))) {
                left = qMin(left, x);
                top = qMin(top, y);
                right = qMax(right, x);
                bottom = qMax(bottom, y);
            }
    if (right < 0)
        return {};
    return QRectF(left / pxPerMm, top / pxPerMm, (right - left + 1) / pxPerMm,
                  (bottom - top + 1) / pxPerMm);
}

// Where the cups-pdf backend writes its files (the Out setting), empty when unknown.
inline QString cupsPdfOutFolder()
{
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : conf.readAll().split('\n')) {
        if (line.startsWith("Out ")) {
            const QString folder = QString::fromUtf8(line.mid(4).trimmed());
            return folder.contains(u'$') ? QString() : folder;
        }
    }
    return {};
}

} // namespace PdfInk

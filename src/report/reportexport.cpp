/*
 * Writes a prepared report as one PDF, or as one PNG per page, painting every page with
 * PagePainter. Both exports first refuse barcodes that would not scan at the export resolution and
 * check the output paths, so nothing is opened until these pass. Each file goes through QSaveFile,
 * so a failed write leaves whatever file was already at that path. toPng checks every page's path
 * and pixel size before it writes anything. After writing, it removes numbered PNGs left by an
 * earlier export that had more pages.
 */
#include "report/reportexport.h"

#include "core/outputpath.h"
#include "report/barcodecheck.h"
#include "report/pagepainter.h"
#include "report/preparedreport.h"

#include "core/error.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {

// A PDF or PNG may be printed later on any printer: a code that would not scan is not written.
void refuseUnprintableBarcodes(const PreparedReport &report, const QString &path)
{
    // The check runs at BarcodeCheck::ExportDpi, not at any printer's resolution; an empty list
    // means every code passed.
    const QStringList unprintable = BarcodeCheck::check(report, BarcodeCheck::ExportDpi);
    if (!unprintable.isEmpty())
        throw Error(QStringLiteral("下列条码无法打印，没有写出 %1：\n%2").arg(path, unprintable.join(u'\n')));
}

// Because it is [[noreturn]], callers can use it in a bare if, with no else and no return after
// it.
[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("无法写入文件 %1：%2。请检查文件夹是否存在以及写入权限。")
                    .arg(path, reason));
}

QPageSize pageSizeOf(const PreparedPage &page)
{
    // ExactMatch keeps the prepared millimetre size instead of snapping it to a nearby standard
    // size.
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

void ReportExport::toPdf(const PreparedReport &report, const QString &path, const QStringList &inputs)
{
    refuseUnprintableBarcodes(report, path);
    OutputPath::check(path, inputs);
    // QSaveFile writes to a temporary file and only replaces path at commit(), so an exception
    // before then leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("piaoju"));
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // The first page's size must be set before painter.begin() starts that page; a report with
        // no pages gets A4.
        writer.setPageSize(report.pages.isEmpty() ? QPageSize(QPageSize::A4)
                                                  : pageSizeOf(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            failWrite(path, QStringLiteral("无法开始绘制 PDF"));
        for (int i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                // The size is set before newPage() so the new page takes it. Pages of different
                // sizes therefore each keep their own size.
                writer.setPageSize(pageSizeOf(report.pages[i]));
                writer.newPage();
            }
            PagePainter::paintPage(report.pages[i], painter);
        }
        painter.end();
    }
    if (!file.commit())
        failWrite(path, file.errorString());
}

// Example: for "out/a.png", index 0 gives "out/a.png" and index 1 gives "out/a-2.png".
// completeSuffix() takes everything after the first dot, so "a.tar.png" gives "a-2.tar.png".
QString ReportExport::pngPageFileName(const QString &path, int index)
{
    if (index == 0)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString numbered = QStringLiteral("%1-%2").arg(base).arg(index + 1);
    return suffix.isEmpty() ? numbered : numbered + u'.' + suffix;
}

namespace {

QSize pngPixels(const PreparedPage &page, int dpi)
{
    const double width = page.size.width() / 25.4 * dpi;
    const double height = page.size.height() / 25.4 * dpi;
    // Beyond int before rounding: report it as too large rather than wrap around.
    if (!(width < 1e9 && height < 1e9))
        return QSize(INT_MAX, INT_MAX);
    return QSize(qMax(1, qRound(width)), qMax(1, qRound(height)));
}

// A file an earlier export left: a PNG image (only those are removed).
bool isPngFile(const QString &fileName)
{
    // Only an existing regular file whose first 8 bytes are the PNG signature counts.
    QFile file(fileName);
    return QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly)
        && file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
}

} // namespace

QStringList ReportExport::toPng(const PreparedReport &report, const QString &path, int dpi,
                                const QStringList &inputs)
{
    // A non-positive dpi is refused before any check or write.
    if (dpi <= 0)
        throw Error(QStringLiteral("分辨率 %1 dpi 无效，无法写出 %2。").arg(dpi).arg(path));
    refuseUnprintableBarcodes(report, path);
    // Every page's file and size is checked before the first one is written.
    for (int i = 0; i < report.pages.size(); ++i) {
        OutputPath::check(pngPageFileName(path, i), inputs);
        const QSize pixels = pngPixels(report.pages[i], dpi);
        if (pixels.width() > MaxPngSide || pixels.height() > MaxPngSide) {
            throw Error(QStringLiteral("第 %1 页按 %2 dpi 超过图片每边最多 %3 像素的上限，没有写出任何文件。请降低分辨率（--dpi）。")
                            .arg(i + 1).arg(dpi).arg(MaxPngSide));
        }
        // RGB32 takes 4 bytes per pixel. A 32767 × 32767 page passes the side check, but at about
        // 4 GB it fails this one.
        if (qint64(pixels.width()) * pixels.height() * 4 > MaxPngBytes) {
            throw Error(QStringLiteral("第 %1 页按 %2 dpi 为 %3 × %4 像素，超过每张图片最多 %5 MB 内存的上限，没有写出任何文件。请降低分辨率（--dpi）。")
                            .arg(i + 1).arg(dpi).arg(pixels.width()).arg(pixels.height())
                            .arg(MaxPngBytes / (1024 * 1024)));
        }
    }
    QStringList written;
    for (int i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &page = report.pages[i];
        const QSize pixels = pngPixels(page, dpi);
        // RGB32 has no alpha channel; filling it white gives the page its paper.
        QImage image(pixels, QImage::Format_RGB32);
        if (image.isNull()) {
            throw Error(QStringLiteral("第 %1 页按 %2 dpi 为 %3 × %4 像素，内存不足，无法生成图片。请降低分辨率（--dpi）。")
                            .arg(i + 1).arg(dpi).arg(pixels.width()).arg(pixels.height()));
        }
        // Example: 150 dpi gives 150 / 0.0254 = 5905.5, rounded to 5906 dots per metre, so viewers
        // read the PNG back at 150 dpi.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            // The painter is destroyed at the end of this scope, so painting is finished before
            // the image is saved.
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            PagePainter::paintPage(page, painter);
        }
        const QString fileName = pngPageFileName(path, i);
        QSaveFile file(fileName);
        // Each step runs only if the one before it succeeded. Without commit() the target file
        // keeps its earlier content.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            failWrite(fileName, file.errorString());
        written.append(fileName);
    }
    // Pages of an earlier, longer export would read as part of this one.
    for (int i = int(report.pages.size()); i > 0; ++i) {
        const QString stale = pngPageFileName(path, i);
        if (!isPngFile(stale) || !QFile::remove(stale))
            break;
    }
    return written;
}

} // namespace report

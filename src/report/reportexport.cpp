#include "report/reportexport.h"

#include "report/pagepainter.h"
#include "report/preparedreport.h"

#include "core/error.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {

[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("无法写入文件 %1：%2。请检查文件夹是否存在以及写入权限。")
                    .arg(path, reason));
}

QPageSize pageSizeOf(const PreparedPage &page)
{
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

void ReportExport::toPdf(const PreparedReport &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("piaoju"));
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setPageSize(report.pages.isEmpty() ? QPageSize(QPageSize::A4)
                                                  : pageSizeOf(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            failWrite(path, QStringLiteral("无法开始绘制 PDF"));
        for (int i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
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

QStringList ReportExport::toPng(const PreparedReport &report, const QString &path, int dpi)
{
    QStringList written;
    for (int i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &page = report.pages[i];
        const QSize pixels(qRound(page.size.width() / 25.4 * dpi),
                           qRound(page.size.height() / 25.4 * dpi));
        QImage image(pixels, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            PagePainter::paintPage(page, painter);
        }
        const QString fileName = pngPageFileName(path, i);
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            failWrite(fileName, file.errorString());
        written.append(fileName);
    }
    return written;
}

} // namespace report

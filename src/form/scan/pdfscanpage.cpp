#include "report/pdfscanpage.h"

#include "core/error.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double PointsPerInch = 72.0;
constexpr double MmPerInch = 25.4;
// A page smaller than a stamp or larger than a wall is no scan of a form.
constexpr double MinPageMm = 10.0;
constexpr double MaxPageMm = 5000.0;

QString pdfError(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("PDF 文件有密码保护");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("PDF 文件的加密方式无法读取");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("不是有效的 PDF 文件");
    case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("PDF 数据不完整");
    default: return QStringLiteral("PDF 文件已损坏或无法读取");
    }
}

} // namespace

PdfScanPage PdfScanPage::render(const QByteArray &data, qint64 maxPixels)
{
    // A PDF ends with %%EOF (a few bytes of line ends or padding may follow); Qt PDF rebuilds a
    // cut-off file as best it can and would show what is left as if it were the whole scan.
    if (!data.right(1024).contains("%%EOF"))
        throw Error(QStringLiteral("PDF 扫描件不完整（缺少文件结尾的 %%EOF），可能在传送或复制时被截断。"
                                   "请重新扫描或重新复制这个文件。"));
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer); // a buffer is read at once: no waiting for data
    if (document.status() != QPdfDocument::Status::Ready || document.error() != QPdfDocument::Error::None)
        throw Error(QStringLiteral("PDF 扫描件无法读取：%1。").arg(pdfError(document.error())));
    PdfScanPage page;
    page.pageCount = document.pageCount();
    if (page.pageCount < 1)
        throw Error(QStringLiteral("PDF 扫描件没有页面。"));
    const QSizeF points = document.pagePointSize(0);
    page.pageMm = points / PointsPerInch * MmPerInch;
    if (!(page.pageMm.width() >= MinPageMm && page.pageMm.height() >= MinPageMm
          && page.pageMm.width() <= MaxPageMm && page.pageMm.height() <= MaxPageMm))
        throw Error(QStringLiteral("PDF 扫描件的页面大小 %1 × %2 mm 不像一张扫描的票据。")
                        .arg(page.pageMm.width(), 0, 'f', 1)
                        .arg(page.pageMm.height(), 0, 'f', 1));

    // Whole pixels along the width at a resolution that keeps the page within maxPixels; the
    // resolution is then what those pixels make of the page's true width.
    const double inchesWide = points.width() / PointsPerInch;
    const double inchesHigh = points.height() / PointsPerInch;
    const double fitting = std::sqrt(double(maxPixels) / (inchesWide * inchesHigh));
    const double wanted = std::min(PreferredDpi, fitting);
    const int width = std::max(1, int(std::floor(inchesWide * wanted)));
    const int height = std::max(1, int(std::floor(inchesHigh * width / inchesWide + 0.5)));
    page.dpi = QPointF(width / inchesWide, height / inchesHigh);
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    page.image = document.render(0, QSize(width, height), options);
    if (page.image.isNull())
        throw Error(QStringLiteral("PDF 扫描件的第一页无法显示（%1 × %2 像素）。").arg(width).arg(height));
    if (page.image.hasAlphaChannel()) {
        // What the page leaves unpainted is paper; done in place, no second copy of the page.
        QPainter painter(&page.image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(page.image.rect(), Qt::white);
        painter.end();
        page.image.convertTo(QImage::Format_RGB32);
    }
    page.image.setDotsPerMeterX(qRound(page.dpi.x() / 0.0254));
    page.image.setDotsPerMeterY(qRound(page.dpi.y() / 0.0254));
    return page;
}

} // namespace report

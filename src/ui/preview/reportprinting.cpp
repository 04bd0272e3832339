#include "ui/preview/reportprinting.h"

#include "core/error.h"
#include "report/calibrationstore.h"
#include "report/pagepainter.h"
#include "report/preparedreport.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace ReportPrinting {

namespace {

QPageLayout layoutFor(const report::PreparedPage &page)
{
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    // QPageSize wants the portrait size; the orientation turns it. Fuzzy matching names A4 etc.
    // so drivers pick the right tray.
    const QSizeF portrait = landscape ? size.transposed() : size;
    const QPageSize pageSize(portrait, QPageSize::Millimeter, QString(),
                             QPageSize::FuzzyOrientationMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

QList<int> selectedPages(const QPrinter &printer, int pageCount, int currentPage)
{
    QList<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (currentPage >= 0 && currentPage < pageCount)
            pages.append(currentPage);
        return pages;
    case QPrinter::PageRange: {
        const QPageRanges ranges = printer.pageRanges();
        for (int i = 0; i < pageCount; ++i) {
            if (ranges.isEmpty() || ranges.contains(i + 1))
                pages.append(i);
        }
        return pages;
    }
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    for (int i = 0; i < pageCount; ++i)
        pages.append(i);
    return pages;
}

void print(const report::PreparedReport &prepared, QPrinter &printer, int currentPage)
{
    const QList<int> pages = selectedPages(printer, prepared.pages.size(), currentPage);
    if (pages.isEmpty())
        return;

    // Queues that make copies themselves get the job once; otherwise (PDF files) we repeat it.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QList<int> sequence;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            sequence += pages;
    } else {
        for (int page : pages)
            for (int c = 0; c < copies; ++c)
                sequence.append(page);
    }

    // The paper feed of each printer is corrected as its calibration says; a PDF file is not
    // paper and gets the page as designed.
    const report::Calibration calibration = printer.outputFormat() == QPrinter::NativeFormat
        ? report::CalibrationStore().load(printer.printerName())
        : report::Calibration();

    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(prepared.pages.at(sequence.first())));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("无法开始打印。请检查打印机是否已连接并处于就绪状态。"));
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const report::PreparedPage &page = prepared.pages.at(sequence.at(i));
        if (i > 0) {
            // The next sheet's paper is set before it starts.
            printer.setPageLayout(layoutFor(page));
            printer.newPage();
        }
        painter.save();
        calibration.applyWhenPrinting(painter);
        report::PagePainter::paintPage(page, painter);
        painter.restore();
    }
    painter.end();
}

} // namespace ReportPrinting

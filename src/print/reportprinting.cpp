#include "print/reportprinting.h"

#include "core/error.h"
#include "form/calibrationstore.h"
#include "print/cupsmodule.h"
#include "report/barcodecheck.h"
#include "report/pagepainter.h"
#include "report/preparedreport.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace ReportPrinting {

namespace {

QPageLayout layoutFor(const report::PreparedPage &page)
{
    // The sheet goes to the queue as it comes out of the printer: a form 241 mm wide and 93 mm
    // long is a 241 x 93 mm page, not a 93 x 241 mm one turned by the driver (which a tractor
    // feed cannot do). A standard size matched exactly keeps its name, so drivers pick the right
    // tray.
    const QPageSize::PageSizeId standard = QPageSize::id(page.size, QPageSize::Millimeter,
                                                         QPageSize::ExactMatch);
    QPageSize pageSize(standard);
    if (standard == QPageSize::Custom) {
        // Qt writes the PDF page in whole points, rounded; the queue gets the size in mm and
        // cuts it to whole points, and a filter centres a larger drawing on the smaller sheet,
        // half a point (0.18 mm) off. A side that Qt would round up is therefore given a hair
        // under the half point: PDF and sheet agree, and the drawing keeps its place from the
        // sheet's top-left corner.
        const auto side = [](double mm) {
            const double points = mm * 72 / 25.4;
            const double whole = std::floor(points);
            return points - whole < 0.49 ? mm : (whole + 0.49) * 25.4 / 72;
        };
        pageSize = QPageSize(QSizeF(side(page.size.width()), side(page.size.height())),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// A queue that does not accept jobs (cupsreject, a printer taken out of service) would swallow
// the job without a word: Qt hands the file to CUPS without looking at the answer.
void checkQueueAccepts(const QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    CupsModule()->checkAccepts(printer.printerName());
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

double barcodeDpi(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return report::BarcodeCheck::ExportDpi;
    // Qt says 1200 dpi for every CUPS queue; the dots a module must cover are the driver's: the
    // operator's choice for the queue (lpoptions -o Resolution=180dpi), else its default.
    const double dpi = CupsModule()->driverDpi(printer.printerName());
    return dpi > 0 ? dpi : printer.resolution();
}

void print(const report::PreparedReport &prepared, QPrinter &printer, int currentPage,
           const report::Report *report, const std::function<void()> &beforeHandOver)
{
    const QList<int> pages = selectedPages(printer, prepared.pages.size(), currentPage);
    if (pages.isEmpty())
        return;
    const QStringList unprintable = report::BarcodeCheck::check(prepared, barcodeDpi(printer), report);
    if (!unprintable.isEmpty())
        throw Error(QStringLiteral("下列条码在打印机“%1”上无法打印，没有打印：\n%2")
                        .arg(printer.printerName(), unprintable.join(u'\n')));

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

    checkQueueAccepts(printer);
    // Every check has passed: what must be done before the job leaves (the journal) is done now,
    // and stops the print when it fails.
    if (beforeHandOver)
        beforeHandOver();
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
    if (!painter.end())
        throw Error(QStringLiteral("打印没有完成。请检查打印机是否已连接并处于就绪状态。"));
    // The job went to CUPS as the last request of this thread when the painter ended.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    if (const QString refusal = CupsModule()->lastRequestRefusal(); !refusal.isEmpty())
        throw Error(QStringLiteral("打印机“%1”拒绝了打印作业：%2").arg(printer.printerName(), refusal));
}

} // namespace ReportPrinting

#include "ui/paper/calibrationpageprinter.h"

#include "core/error.h"
#include "form/calibrationpage.h"
#include "report/pagepainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace CalibrationPagePrinter {

void print(QPrinter &printer, const QSizeF &paperMm)
{
    const report::PreparedPage page = report::CalibrationPage::make(paperMm);
    printer.setFullPage(true);
    // A landscape form (241 × 93 mm) is fed as it lies: the page size in the orientation given.
    printer.setPageLayout(QPageLayout(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(QStringLiteral("打印机校准页"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("无法开始打印校准页。请检查打印机是否已连接并处于就绪状态。"));
    report::PagePainter::paintPage(page, painter);
    painter.end();
}

} // namespace CalibrationPagePrinter

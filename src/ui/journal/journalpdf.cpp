#include "journalpdf.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "journal/journalrecord.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "core/outputpath.h"
#include "report/templatefile.h"
#include "store/receiptstore.h"

#include <QTemporaryDir>

namespace JournalPdf {

int exportTo(const QList<JournalRecord> &records, const QString &templatePath, const QString &pdfPath,
             const QStringList &protectedFiles)
{
    const QStringList inputs = protectedFiles + QStringList{templatePath};
    OutputPath::check(pdfPath, inputs);
    report::Report templateReport;
    report::loadTemplate(templateReport, templatePath);
    // Each receipt goes through a receipt database of its own, so the template reads the same
    // fields, types and texts as when it was printed; the program's printdb.mdb stays untouched.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw Error(u"无法建立临时文件夹：%1"_qs.arg(scratch.errorString()));
    ReceiptStore store(scratch.filePath(u"printdb.mdb"_qs));
    report::PreparedReport all;
    for (const JournalRecord &record : records) {
        ItemGrid grid;
        grid.reset();
        for (qsizetype i = 0; i < record.lines.size() && ItemGrid::FirstItemRow + i <= ItemGrid::LastItemRow; ++i) {
            const JournalLine &line = record.lines[i];
            const int row = ItemGrid::FirstItemRow + int(i);
            grid.setCell(ItemGrid::ItemColumn, row, line.item);
            grid.setCell(ItemGrid::UnitColumn, row, line.unit);
            grid.setCell(ItemGrid::QuantityColumn, row, line.quantity);
            grid.setCell(ItemGrid::PriceColumn, row, line.price);
            grid.setCell(ItemGrid::AmountColumn, row, line.amount);
        }
        store.replaceReceipt(record.header, grid);
        report::LayoutEngine engine(templateReport);
        engine.addDataset(&store.dataset());
        const report::PreparedReport prepared = engine.prepare();
        all.pages += prepared.pages;
    }
    if (all.pages.isEmpty())
        throw Error(u"没有可导出的页面（模板不存在，或所列票据都没有项目）。"_qs);
    report::ReportExport::toPdf(all, pdfPath, inputs);
    return int(all.pages.size());
}

} // namespace JournalPdf

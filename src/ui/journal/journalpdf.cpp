#include "journalpdf.h"

#include "core/error.h"
#include "core/outputpath.h"
#include "journal/journalrecord.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "report/templatefile.h"
#include "store/receiptlistdataset.h"

namespace JournalPdf {

int exportTo(const QList<JournalRecord> &records, const QString &templatePath, const QString &pdfPath,
             const QStringList &protectedFiles)
{
    const QStringList inputs = protectedFiles + QStringList{templatePath};
    OutputPath::check(pdfPath, inputs);
    report::Report templateReport;
    report::loadTemplate(templateReport, templatePath);
    // The receipts reach the template as the receipt database gave them when they were printed
    // (the same fields, types and texts); the program's printdb.mdb stays untouched.
    QList<ReceiptListDataset::Receipt> receipts;
    receipts.reserve(records.size());
    for (const JournalRecord &record : records)
        receipts.append({record.header, record.total, record.lineCells()});
    ReceiptListDataset dataset(receipts);
    report::LayoutEngine engine(templateReport);
    engine.addDataset(&dataset);
    const report::PreparedReport all =
        engine.prepareEach(dataset.receiptCount(), [&](int receipt) { dataset.select(receipt); });
    if (all.pages.isEmpty())
        throw Error(u"没有可导出的页面（模板不存在，或所列票据都没有项目）。"_qs);
    report::ReportExport::toPdf(all, pdfPath, inputs);
    return int(all.pages.size());
}

} // namespace JournalPdf

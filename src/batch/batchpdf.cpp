/*
 * Prints a batch to PDF in two passes over the dataset, each driven by prepareEach, which selects
 * one receipt at a time and hands over only that receipt's pages. check gathers barcode failures,
 * text overflows and a page count, and throws when anything cannot print. write repeats the layout
 * and paints each page straight into a QPdfWriter on a QSaveFile. The file is committed only after
 * painting ended without layout errors, so a failed write leaves any earlier file at the path in
 * place.
 */
#include "batch/batchpdf.h"

#include "batch/batchdataset.h"
#include "core/error.h"
#include "core/outputpath.h"
#include "report/barcodecheck.h"
#include "report/layoutengine.h"
#include "report/overflowcheck.h"
#include "report/pagepainter.h"
#include "report/preparedreport.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("无法写入文件 %1：%2。请检查文件夹是否存在以及写入权限。").arg(path, reason));
}

QPageSize pageSizeOf(const report::PreparedPage &page)
{
    // Each prepared page keeps its own size in millimetres; ExactMatch keeps that size instead of
    // snapping it to a nearby standard paper.
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

BatchPdf::BatchPdf(const report::Report &templateReport, BatchDataset &dataset)
    : m_report(templateReport)
    , m_dataset(dataset)
{
}

BatchPdf::Checked BatchPdf::check()
{
    Checked checked;
    QStringList unprintable;
    report::LayoutEngine engine(m_report);
    engine.addDataset(&m_dataset);
    const report::PreparedReport result = engine.prepareEach(
        m_dataset.receiptCount(), [this](int receipt) { m_dataset.select(receipt); },
        [&](QList<report::PreparedPage> &pages) {
            report::PreparedReport run;
            run.pages = pages; // shared, not copied
            // Lines already listed are skipped, so a barcode that fails on many receipts is
            // reported once.
            for (const QString &line : report::BarcodeCheck::check(run, report::BarcodeCheck::ExportDpi, &m_report)) {
                if (!unprintable.contains(line))
                    unprintable << line;
            }
            for (qsizetype i = 0; i < pages.size(); ++i) {
                // checked.pages still counts only the pages before this receipt, so adding i gives
                // each page's 0-based position in the whole batch: the second page of a receipt
                // after 5 earlier pages is 6.
                checked.overflows += report::OverflowCheck::describe(
                    report::OverflowCheck::checkPage(pages[i], checked.pages + int(i)));
            }
            checked.pages += int(pages.size());
        });
    if (!result.errors.isEmpty())
        throw Error(QStringLiteral("发生下列的错误:") + u'\n' + result.errors.join(u'\n'));
    if (!unprintable.isEmpty())
        throw Error(QStringLiteral("下列条码无法打印：\n%1").arg(unprintable.join(u'\n')));
    // A template that yields no pages would give an empty PDF, so it is refused here.
    if (checked.pages == 0)
        throw Error(QStringLiteral("模板没有页面，没有打印。"));
    return checked;
}

void BatchPdf::write(const QString &path, const QStringList &inputs, const std::function<void()> &beforeWriting)
{
    OutputPath::check(path, inputs);
    QSaveFile file(path);
    // The file is opened before beforeWriting runs, so an unwritable path fails before any receipt
    // is issued.
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    // When beforeWriting throws, the QSaveFile is destroyed uncommitted and nothing appears at
    // path.
    if (beforeWriting)
        beforeWriting();
    QStringList errors;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("piaoju"));
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        bool first = true;
        report::LayoutEngine engine(m_report);
        engine.addDataset(&m_dataset);
        errors = engine
                     .prepareEach(
                         m_dataset.receiptCount(), [this](int receipt) { m_dataset.select(receipt); },
                         [&](QList<report::PreparedPage> &pages) {
                             for (const report::PreparedPage &page : std::as_const(pages)) {
                                 // The size is set before begin or newPage, so every page, the
                                 // first included, takes its own size.
                                 writer.setPageSize(pageSizeOf(page));
                                 // begin waits for the first page so that page already has its
                                 // size; every later page starts with newPage.
                                 if (first) {
                                     if (!painter.begin(&writer))
                                         failWrite(path, QStringLiteral("无法开始绘制 PDF"));
                                     first = false;
                                 } else {
                                     writer.newPage();
                                 }
                                 report::PagePainter::paintPage(page, painter);
                             }
                         })
                     .errors;
        // Ending inside the block finishes the document while the writer still exists; with no
        // pages the painter never began.
        if (painter.isActive())
            painter.end();
    }
    // Layout errors throw before commit, so the partly painted file is discarded.
    if (!errors.isEmpty())
        throw Error(QStringLiteral("发生下列的错误:") + u'\n' + errors.join(u'\n'));
    if (!file.commit())
        failWrite(path, file.errorString());
}

#pragma once

#include "report/report.h"

#include <QString>
#include <QStringList>

#include <functional>

class BatchDataset;

// A batch written as one PDF without holding its pages: every receipt is laid out and checked
// first (layout errors, barcodes that would not scan, texts too long for their boxes), then,
// once the caller has issued the receipts, laid out again and painted a receipt at a time. The
// memory is that of one receipt's pages however many receipts the batch has.
class BatchPdf
{
public:
    struct Checked
    {
        int pages = 0;
        QStringList overflows; // texts that run out of their boxes, one line each
    };

    // Neither is copied: both must outlive this object.
    BatchPdf(const report::Report &templateReport, BatchDataset &dataset);

    // Lays out every receipt. Throws Error listing the layout errors, or the barcodes that could
    // not be printed; nothing is written then.
    Checked check();
    // Writes the PDF to path (checked against inputs first, replaced only when complete).
    // beforeWriting runs right before the first page is painted: the receipts are issued there,
    // and when it throws nothing is written. Throws Error.
    void write(const QString &path, const QStringList &inputs = {},
               const std::function<void()> &beforeWriting = {});

private:
    const report::Report &m_report;
    BatchDataset &m_dataset;
};

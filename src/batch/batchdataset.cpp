/*
 * Turns batch receipts into the receipt list the base dataset selects from, keeping each one's
 * header, total and item lines in batch order.
 */
#include "batch/batchdataset.h"

#include "batch/batchreceipt.h"

namespace {

QList<ReceiptListDataset::Receipt> held(const QList<BatchReceipt> &receipts)
{
    QList<ReceiptListDataset::Receipt> result;
    result.reserve(receipts.size());
    for (const BatchReceipt &receipt : receipts)
        result.append({receipt.header, receipt.total, receipt.lines});
    return result;
}

} // namespace

BatchDataset::BatchDataset(const QList<BatchReceipt> &receipts)
    : ReceiptListDataset(held(receipts))
{
}

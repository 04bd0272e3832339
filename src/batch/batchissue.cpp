/*
 * Keeps a batch before it prints. The last receipt replaces the receipt database's content through
 * a grid it fills. Then each receipt becomes a journal record, and all of them are handed to the
 * journal, either singly to the shared outbox or in one call to the local database.
 */
#include "batch/batchissue.h"

#include "batch/receiptbatch.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "journal/journal.h"
#include "store/receiptstore.h"

namespace BatchIssue {

void issue(const ReceiptBatch &batch, const QString &databasePath, Journal &journal)
{
    if (batch.receipts.isEmpty())
        throw Error(QStringLiteral("没有可以打印的票据。"));
    // The grid serves as scratch: journalRecord refills it for each receipt that did not come from
    // the journal.
    ItemGrid grid;
    {
        // The block ends the store's lifetime before the journal is touched.
        ReceiptStore store(databasePath);
        batch.receipts.last().fillGrid(grid);
        store.replaceReceipt(batch.receipts.last().header, grid);
    }
    QList<JournalRecord> records;
    records.reserve(batch.receipts.size());
    for (const BatchReceipt &receipt : batch.receipts)
        records << receipt.journalRecord(grid);
    // Any journal failure is rethrown with a prefix saying nothing printed, so the caller keeps
    // the job back.
    try {
        if (journal.isShared()) {
            for (const JournalRecord &record : records)
                journal.record(record); // the outbox: durable here, sent later
        } else {
            journal.database().storeAll(records);
        }
    } catch (const Error &error) {
        throw Error(QStringLiteral("票据记录失败，没有打印：%1").arg(error.message()));
    }
}

} // namespace BatchIssue

#pragma once

#include <QString>

class Journal;
struct ReceiptBatch;

// Issuing a checked batch, right before its job is handed over: the last receipt stays in the
// receipt database as the 打印 button leaves a receipt, and every receipt goes into the journal as
// issued (a receipt the journal holds already becomes a reprint of it). A local journal takes all
// of them in one transaction, all or none; a shared one takes them into its outbox, to be sent.
namespace BatchIssue {

// Throws Error saying why when the receipts could not be kept; the job must not go out then.
void issue(const ReceiptBatch &batch, const QString &databasePath, Journal &journal);

} // namespace BatchIssue

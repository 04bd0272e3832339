#pragma once

#include <QStringList>

class JournalDatabase;
struct ReceiptBatch;

// The receipt numbers of a batch against the journal, before anything prints: a blank number gets
// the next number as the program proposes it (after the receipt before it in the file, the first
// after the journal's latest receipt), skipping numbers the file itself uses; a number the journal
// holds with the same content marks a reprint; one it holds with other content is a conflict.
namespace BatchNumbering {

// Returns one line per conflict (number and rows); the batch must not print while any is left.
// Receipts whose number stays blank (no number to count on) are left blank.
QStringList apply(ReceiptBatch &batch, JournalDatabase &journal);

} // namespace BatchNumbering

/*
 * Walks a batch once, in file order, checking each given number against the journal and filling
 * each blank one from the number before it. Every number the file gives is collected first so that
 * proposals skip them. A given number resets the counting base, a clash with other content becomes
 * a message line, and a record with the same number and content marks the receipt a reprint.
 */
#include "batch/batchnumbering.h"

#include "batch/receiptbatch.h"
#include "core/itemgrid.h"
#include "journal/journaldatabase.h"
#include "journal/journalfilter.h"

#include <QSet>

namespace BatchNumbering {

namespace {

// Whether the journal holds a receipt with this number and this content.
bool heldAsSame(JournalDatabase &journal, const QString &number, const QString &fingerprint)
{
    JournalFilter filter;
    filter.text = number;
    constexpr int Enough = 50; // prints of one number; more are reprints of it anyway
    // The exact number comparison below keeps only records of this very number, whatever the text
    // search returned.
    for (const JournalRecord &record : journal.search(filter, Enough)) {
        if (record.header.number == number && record.fingerprint() == fingerprint)
            return true;
    }
    return false;
}

} // namespace

QStringList apply(ReceiptBatch &batch, JournalDatabase &journal)
{
    QStringList conflicts;
    ItemGrid grid;
    QSet<QString> inFile;
    for (const BatchReceipt &receipt : batch.receipts) {
        if (!receipt.header.number.trimmed().isEmpty())
            inFile.insert(receipt.header.number);
    }

    // For example, with numbers "", "A7", "" the first blank counts on the journal's latest
    // receipt and the third on A7.
    QString previous; // the number the next blank one counts on
    bool seeded = false;
    for (BatchReceipt &receipt : batch.receipts) {
        if (receipt.header.number.trimmed().isEmpty()) {
            // The journal's latest receipt seeds the count once at most, and only when no given
            // number came before the first blank; seeded stops the search from repeating after it
            // found nothing.
            if (!seeded && previous.isEmpty()) {
                const QList<JournalRecord> latest = journal.search(JournalFilter(), 1);
                if (!latest.isEmpty())
                    previous = latest.first().header.number;
            }
            seeded = true;
            QString next = previous.isEmpty() ? QString() : journal.proposeNumber(previous);
            // When the proposal is already used elsewhere in the file, or was proposed earlier,
            // the proposal after it is tried, and so on.
            while (!next.isEmpty() && inFile.contains(next))
                next = journal.proposeNumber(next);
            if (next.isEmpty())
                continue; // nothing to count on: the receipt keeps its blank number
            receipt.header.number = next;
            receipt.numberProposed = true;
            inFile.insert(next);
            previous = next;
            continue;
        }
        // A given number becomes the base even when it conflicts, so a blank after it still counts
        // on it.
        previous = receipt.header.number;
        seeded = true;
        const QString fingerprint = receipt.journalRecord(grid).fingerprint();
        if (journal.numberHeldByOther(receipt.header.number, fingerprint)) {
            conflicts << QStringLiteral("发票号码“%1”（%2）已开给另一张内容不同的票据；请改用新的号码，或留空让程序编号。")
                             .arg(receipt.header.number, receipt.rowsText());
            continue;
        }
        receipt.reprint = heldAsSame(journal, receipt.header.number, fingerprint);
    }
    return conflicts;
}

} // namespace BatchNumbering

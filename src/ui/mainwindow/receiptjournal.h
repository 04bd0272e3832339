#pragma once

#include <QKeySequence>
#include <QString>

// What the main window's commands ask of the journal that keeps the receipts it issues. The
// journal attaches itself to the window (ui/journal); a window without one prints and clears
// without keeping anything.
class ReceiptJournal
{
public:
    virtual ~ReceiptJournal() = default;

    // Before the receipt is stored: false when its number is held by another receipt and the
    // operator chose not to print.
    virtual bool confirmNumber() = 0;
    // After the receipt is stored: remembers it as stored, not yet issued.
    virtual void stored() = 0;
    // Right before the stored receipt leaves for the customer: keeps it. Throws Error when it
    // cannot; then nothing must leave.
    virtual void issue() = 0;
    // 清空: the next receipt number into 发票号码. Never throws; returns what the operator must
    // know when no number could be checked against the journal (empty otherwise).
    virtual QString proposeNextNumber() = 0;
    // Where the journal is, as the help names it.
    virtual QString journalPlace() const = 0;
    // The key that opens the journal's window, as the help lists it.
    virtual QKeySequence journalKey() const = 0;
    // The key that opens 批量打印… (printing many receipts from a spreadsheet).
    virtual QKeySequence batchKey() const = 0;

protected:
    ReceiptJournal() = default;
    ReceiptJournal(const ReceiptJournal &) = default;
    ReceiptJournal &operator=(const ReceiptJournal &) = default;
};

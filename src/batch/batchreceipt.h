#pragma once

#include "core/receiptheader.h"
#include "journal/journalrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ItemGrid;

// One receipt of a batch, as the item grid would hold it after the operator typed it: the
// header, the item lines' five cells after the line rule, the total and its capitals. Where in
// the file it came from, and what the journal said about its number.
struct BatchReceipt
{
    int firstRow = 0; // the file's row (spreadsheet numbering; JSON lines: the line); 0: from no file
    int lastRow = 0;
    ReceiptHeader header;
    QList<QStringList> lines; // 项目, 单位, 数量, 单价, 金额 per line, in grid order
    QString total;            // 小写金额 as NumberText, as the receipt database gets it
    double totalValue = 0;
    bool numberProposed = false; // the file left the number blank; the program gave it
    bool reprint = false;        // the journal holds this receipt already: it prints as a reprint
    // Picked in the journal: journaled again exactly as kept there, however its figures were
    // written, so that it stays a reprint of that receipt.
    std::optional<JournalRecord> printedBefore;

    // Puts the receipt into grid (reset first), as the main window would show it.
    void fillGrid(ItemGrid &grid) const;
    // A new journal record of this receipt (fresh id, now, this seat): as the grid reads it, or
    // for a receipt from the journal as kept there.
    JournalRecord journalRecord(ItemGrid &scratch) const;
    // "第 N 行" or "第 N–M 行": where the receipt stands in the file; empty when from no file.
    QString rowsText() const;
    // One line on the receipt for the operator: number (and whether proposed or a reprint),
    // customer, total, lines and where it stands in the file.
    QString summary() const;
};

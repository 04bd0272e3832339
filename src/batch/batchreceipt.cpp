/*
 * Derives from one batch receipt what the rest of the program needs: its item grid, its journal
 * record, and the texts that tell the operator which receipt and which file rows are meant.
 */
#include "batch/batchreceipt.h"

#include "core/itemgrid.h"
#include "journal/journalrecord.h"

void BatchReceipt::fillGrid(ItemGrid &grid) const
{
    grid.setLines(lines);
}

JournalRecord BatchReceipt::journalRecord(ItemGrid &scratch) const
{
    // A receipt picked from the journal is recorded from its kept record without going through the
    // grid.
    if (printedBefore)
        return printedBefore->newPrint();
    fillGrid(scratch);
    return JournalRecord::fromReceipt(header, scratch);
}

QString BatchReceipt::summary() const
{
    QString shown = header.number.isEmpty() ? QStringLiteral("（无号码）") : header.number;
    if (numberProposed)
        shown += QStringLiteral("（程序编号）");
    if (reprint)
        shown += QStringLiteral("（重印）");
    const QString text = QStringLiteral("%1 %2 %3 元，%4 行项目")
                             .arg(shown, header.customer, QString::number(totalValue, 'f', 2))
                             .arg(lines.size());
    // For example, firstRow 3 and lastRow 5 append （文件第 3–5 行）; a receipt from no file gets no
    // suffix.
    return firstRow > 0 ? text + QStringLiteral("（文件%1）").arg(rowsText()) : text;
}

QString BatchReceipt::rowsText() const
{
    if (firstRow <= 0)
        return {};
    if (lastRow > firstRow)
        return QStringLiteral("第 %1–%2 行").arg(firstRow).arg(lastRow);
    return QStringLiteral("第 %1 行").arg(firstRow);
}

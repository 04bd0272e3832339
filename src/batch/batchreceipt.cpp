#include "batch/batchreceipt.h"

#include "core/itemgrid.h"
#include "journal/journalrecord.h"

void BatchReceipt::fillGrid(ItemGrid &grid) const
{
    grid.setLines(lines);
}

JournalRecord BatchReceipt::journalRecord(ItemGrid &scratch) const
{
    fillGrid(scratch);
    return JournalRecord::fromReceipt(header, scratch);
}

QString BatchReceipt::rowsText() const
{
    if (lastRow > firstRow)
        return QStringLiteral("第 %1–%2 行").arg(firstRow).arg(lastRow);
    return QStringLiteral("第 %1 行").arg(firstRow);
}

// The batch file reader never crashes on any bytes (CSV in any encoding, XLSX, JSON lines), and
// what it accepts holds together: every receipt has one to eight lines, a finite total that is
// the sum of its lines, rows inside the file, and every refusal names a row of the file.

#include "batch/batchfile.h"
#include "batch/columnmatch.h"
#include "batch/receiptbatch.h"
#include "core/error.h"
#include "core/itemgrid.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ReceiptBatch batch;
    int lastRow = 0;
    try {
        const BatchFile file = BatchFile::fromBytes(bytes);
        if (file.kind == BatchFile::Kind::JsonLines) {
            batch = ReceiptBatch::fromJsonLines(file.bytes);
            lastRow = int(bytes.count('\n')) + 1;
        } else {
            const ColumnMatch match(file.table.columns);
            batch = ReceiptBatch::fromTable(file.table, match, QDate(2026, 12, 13));
            for (const BatchTable::Row &row : file.table.rows)
                lastRow = std::max(lastRow, row.fileRow);
        }
    } catch (const Error &) {
        return 0; // refused with a message: fine
    }
    for (const BatchRefusal &refusal : batch.refusals) {
        if (refusal.fileRow < 1 || refusal.fileRow > lastRow || refusal.message.isEmpty())
            std::abort();
    }
    for (const BatchReceipt &receipt : batch.receipts) {
        if (receipt.lines.isEmpty() || receipt.lines.size() > 8 || !std::isfinite(receipt.totalValue)
            || receipt.firstRow < 1 || receipt.lastRow < receipt.firstRow || receipt.lastRow > lastRow)
            std::abort();
        double sum = 0;
        for (const QStringList &line : receipt.lines) {
            if (line.size() != ItemGrid::ColumnCount)
                std::abort();
            sum += ItemGrid::readAmount(line[ItemGrid::AmountColumn]).value_or(0.0);
        }
        if (sum != receipt.totalValue && !(std::isnan(sum) && std::isnan(receipt.totalValue)))
            std::abort();
    }
    return 0;
}

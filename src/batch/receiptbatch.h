// batch: many receipts from one CSV, XLSX or JSON lines file, checked, numbered and issued.
#pragma once

#include "batch/batchreceipt.h"
#include "batch/batchrefusal.h"

#include <QDate>
#include <QList>
#include <QStringList>

class ColumnMatch;
struct JournalRecord;
struct BatchTable;

// The receipts of a batch file and the rows refused, checked as the item grid and the print
// command check a receipt, before anything is stored or printed.
struct ReceiptBatch
{
    QList<BatchReceipt> receipts;
    QList<BatchRefusal> refusals;

    bool isPrintable() const { return refusals.isEmpty() && !receipts.isEmpty(); }
    double sum() const;

    // A spreadsheet's rows: consecutive rows with the same 发票号码 make one receipt (a blank
    // number: the row is a receipt by itself). Refused by row and column: header values that
    // differ within a receipt (a blank cell in a later row takes the first row's value, as merged
    // cells leave it), a 数量, 单价 or 金额 the grid does not read as an amount, a 金额 more than
    // half a fen away from 数量 × 单价 (a blank one is computed), a line with neither 项目 nor
    // 金额, a ninth line, a date that is none, a number that returns after other receipts, a
    // receipt without a named line (nothing would print) or a total beyond the capitals' range.
    // `today` stands for a blank date, as store has it.
    static ReceiptBatch fromTable(const BatchTable &table, const ColumnMatch &match,
                                  const QDate &today = QDate::currentDate());

    // JSON lines, each one receipt exactly as piaoju-cli store reads it; blank lines are skipped.
    static ReceiptBatch fromJsonLines(const QByteArray &bytes);

    // Receipts the journal holds, in the order given, each as it was printed (they print as
    // reprints). Void receipts are the caller's to leave out.
    static ReceiptBatch fromJournal(const QList<JournalRecord> &records);

    // A date as spreadsheets and people write it: 2026-12-13, 2026/12/13, 2026.12.13,
    // 2026年12月13日, 20261213, with or without a time after it. Invalid QDate when it is none.
    static QDate parseDate(const QString &text);
};

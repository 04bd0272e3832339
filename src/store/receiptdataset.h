#pragma once

#include "report/dataset.h"

#include <QList>
#include <QVariantList>

class StoreConnection;

// The report dataset frxDBDataset1: a static snapshot of "select a.*,b.* from xm as a,fp as b",
// one row per item line with the receipt header repeated in each, under the 17 fields of
// ReceiptFields.
class ReceiptDataset : public report::Dataset
{
public:
    explicit ReceiptDataset(StoreConnection &connection);

    static QString queryText();

    // A stored text as this dataset gives it for field (see value()): ReceiptListDataset gives
    // the receipts it holds the same values.
    static QVariant reportValue(const QString &field, const QVariant &stored);

    QString name() const override;
    QStringList fieldNames() const override;

    // A read stops with an error beyond these: a receipt has at most a few dozen rows, and a
    // database changed behind the program's back must not hold the report (or memory) forever.
    static constexpr int MaxRows = 10000;
    static constexpr int DefaultTimeLimitMs = 20000;
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    // Runs the query (opening the connection when it is closed) and keeps all rows; throws Error
    // when the query fails, lacks one of the 17 fields, or passes MaxRows or the time limit.
    void open() override;
    void close() override;
    bool isOpen() const override;

    int rowCount() const override;
    // 编号 is a number; 数量, 单价, 金额 and 小写金额 are doubles when their text is a number a
    // double holds (read like the grid reads it) and their text otherwise; every other field is its text
    // exactly as stored, 开票单位 a null QVariant while it is NULL.
    QVariant value(int row, int field) const override;

private:
    StoreConnection &m_connection;
    bool m_open = false;
    int m_timeLimitMs = DefaultTimeLimitMs;
    QList<QVariantList> m_rows;
};

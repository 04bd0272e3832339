#pragma once

#include "report/dataset.h"

#include <QList>
#include <QVariantList>

struct BatchReceipt;

// The report dataset frxDBDataset1 of a batch, held in memory: for the selected receipt, the rows
// the receipt database would give for it once stored (one per named item line, the header in
// each, the same 17 fields and values), so a template prints a batch receipt exactly as it prints
// that receipt from printdb.mdb. select() moves to another receipt without reading anything.
class BatchDataset : public report::Dataset
{
public:
    explicit BatchDataset(const QList<BatchReceipt> &receipts);

    QString name() const override;
    QStringList fieldNames() const override;
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int rowCount() const override;
    QVariant value(int row, int field) const override;

    int receiptCount() const { return int(m_receipts.size()); }
    void select(int receipt);

private:
    QList<QList<QVariantList>> m_receipts; // rows of each receipt
    int m_selected = 0;
    bool m_open = false;
};

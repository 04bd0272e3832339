#pragma once

#include "core/receiptheader.h"
#include "report/dataset.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// The report dataset frxDBDataset1 over receipts held in memory (a batch, receipts of the
// journal): for the selected receipt, the rows the receipt database gives once the receipt is
// stored there (one per item line with an item name, numbered from 1, the header in each; the
// same 17 fields and values), so a template prints it exactly as it prints it from printdb.mdb.
// select() moves to another receipt without reading anything.
class ReceiptListDataset : public report::Dataset
{
public:
    struct Receipt
    {
        ReceiptHeader header;
        QString total;            // 小写金额 as NumberText, as the receipt database gets it
        QList<QStringList> lines; // 项目, 单位, 数量, 单价, 金额 per line, in grid order
    };

    explicit ReceiptListDataset(const QList<Receipt> &receipts);

    // The rows of one receipt, in the 17 fields' order.
    static QList<QVariantList> rows(const Receipt &receipt);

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

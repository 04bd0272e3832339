#include "batch/batchdataset.h"

#include "batch/batchreceipt.h"
#include "core/itemgrid.h"
#include "store/receiptdataset.h"
#include "store/receiptstatements.h"

BatchDataset::BatchDataset(const QList<BatchReceipt> &receipts)
{
    const QStringList fields = ReceiptDataset::receiptFieldNames();
    m_receipts.reserve(receipts.size());
    for (const BatchReceipt &receipt : receipts) {
        const ReceiptHeader &h = receipt.header;
        // Header values in the order of the 17 fields after the five item columns and 编号.
        const QVariantList header = {ReceiptStatements::dateText(h.invoiceDate), h.category, h.number,
                                     h.customer, h.address, h.capitals, h.issuer, h.payee,
                                     QVariant(), h.remark,
                                     ReceiptDataset::reportValue(QStringLiteral("小写金额"), receipt.total)};
        QList<QVariantList> rows;
        int id = 0;
        for (const QStringList &line : receipt.lines) {
            // As the store writes them: only lines with an item name.
            if (ItemGrid::isBlank(line.value(ItemGrid::ItemColumn)))
                continue;
            QVariantList row;
            row.reserve(fields.size());
            row << ++id;
            for (int c = 0; c < ItemGrid::ColumnCount; ++c)
                row << ReceiptDataset::reportValue(fields[1 + c], line.value(c));
            row << header;
            rows << row;
        }
        m_receipts << rows;
    }
}

QString BatchDataset::name() const
{
    return ReceiptDataset::datasetName();
}

QStringList BatchDataset::fieldNames() const
{
    return ReceiptDataset::receiptFieldNames();
}

int BatchDataset::rowCount() const
{
    return m_open && m_selected < m_receipts.size() ? int(m_receipts[m_selected].size()) : 0;
}

QVariant BatchDataset::value(int row, int field) const
{
    if (m_selected >= m_receipts.size())
        return {};
    const QList<QVariantList> &rows = m_receipts[m_selected];
    if (row < 0 || row >= rows.size())
        return {};
    return rows[row].value(field);
}

void BatchDataset::select(int receipt)
{
    m_selected = receipt;
}

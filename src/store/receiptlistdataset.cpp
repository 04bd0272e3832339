/*
 * Builds, for each receipt held in memory, the same rows the receipt database would give. The
 * constructor converts every receipt up front through rows(). select() then only switches which
 * prepared list rowCount() and value() read.
 */
#include "receiptlistdataset.h"

#include "receiptdataset.h"
#include "receiptstatements.h"

#include "core/itemgrid.h"
#include "core/receiptfields.h"

ReceiptListDataset::ReceiptListDataset(const QList<Receipt> &receipts)
{
    m_receipts.reserve(receipts.size());
    for (const Receipt &receipt : receipts)
        m_receipts << rows(receipt);
}

QList<QVariantList> ReceiptListDataset::rows(const Receipt &receipt)
{
    using namespace ReceiptFields;
    const auto stored = [](Field field, const QString &text) {
        return ReceiptDataset::reportValue(ReceiptFields::name(field), text);
    };
    const ReceiptHeader &h = receipt.header;
    // Count slots, all null until set, so the unwritten 开票单位 stays null as in the database.
    QVariantList header(Count);
    header[InvoiceDate] = ReceiptStatements::dateText(h.invoiceDate);
    header[Category] = h.category;
    header[Number] = h.number;
    header[Customer] = h.customer;
    header[Address] = h.address;
    header[Capitals] = h.capitals;
    header[Issuer] = h.issuer;
    header[Payee] = h.payee;
    header[IssuingUnit] = QVariant(); // never written: NULL in the database
    header[Remark] = h.remark;
    // Goes through ReceiptDataset::reportValue so a numeric total becomes a double exactly as when
    // read from the database.
    header[Total] = stored(Total, receipt.total);

    QList<QVariantList> rows;
    int id = 0;
    for (const QStringList &line : receipt.lines) {
        // As the store writes them: only lines with an item name.
        if (ItemGrid::isBlank(line.value(ItemGrid::ItemColumn)))
            continue;
        QVariantList row = header;
        // Counts only the kept lines: a blank line between two items does not leave a gap, so the
        // second item is numbered 2.
        row[RowNumber] = ++id;
        for (int c = 0; c < ItemGrid::ColumnCount; ++c)
            row[Item + c] = stored(Field(Item + c), line.value(c));
        rows << row;
    }
    return rows;
}

QString ReceiptListDataset::name() const
{
    return ReceiptFields::datasetName();
}

QStringList ReceiptListDataset::fieldNames() const
{
    return ReceiptFields::names();
}

int ReceiptListDataset::rowCount() const
{
    // Zero while closed or while the selection is at or past receiptCount().
    return m_open && m_selected < m_receipts.size() ? int(m_receipts[m_selected].size()) : 0;
}

QVariant ReceiptListDataset::value(int row, int field) const
{
    if (m_selected >= m_receipts.size())
        return {};
    const QList<QVariantList> &rows = m_receipts[m_selected];
    if (row < 0 || row >= rows.size())
        return {};
    return rows[row].value(field);
}

void ReceiptListDataset::select(int receipt)
{
    // Not range-checked here: an index at or past receiptCount() makes rowCount() zero and value()
    // null.
    m_selected = receipt;
}

#include "receiptdataset.h"

#include "storeconnection.h"
#include "storeerror.h"

#include "core/numbertext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

// The fields that hold numbers as text; the report formats them with numeric formats.
bool isNumberField(const QString &field)
{
    return field == u"数量" || field == u"单价" || field == u"金额" || field == u"小写金额";
}

QVariant reportValue(const QString &field, const QVariant &stored)
{
    if (!isNumberField(field) || stored.isNull())
        return stored;
    long double number = 0;
    // Beyond a double ("1e400") the number would print as "inf": it stays the text typed.
    if (NumberText::tryParse(stored.toString(), &number) && std::isfinite(double(number)))
        return double(number);
    return stored; // not a number: the report prints it as its text
}

} // namespace

ReceiptDataset::ReceiptDataset(StoreConnection &connection)
    : m_connection(connection)
{
}

QStringList ReceiptDataset::receiptFieldNames()
{
    return {u"编号"_qs,     u"项目"_qs,     u"单位"_qs,   u"数量"_qs,     u"单价"_qs,     u"金额"_qs,
            u"开票时间"_qs, u"行业分类"_qs, u"发票号码"_qs, u"顾客名称"_qs, u"地址"_qs,     u"大写金额"_qs,
            u"开票人"_qs,   u"收款人"_qs,   u"开票单位"_qs, u"备注"_qs,     u"小写金额"_qs};
}

QString ReceiptDataset::datasetName()
{
    return u"frxDBDataset1"_qs;
}

QString ReceiptDataset::queryText()
{
    return u"select a.*,b.* from xm as a,fp as b"_qs;
}

QString ReceiptDataset::name() const
{
    return datasetName();
}

QStringList ReceiptDataset::fieldNames() const
{
    return receiptFieldNames();
}

void ReceiptDataset::open()
{
    close();
    m_connection.ensureOpen();
    const QString path = m_connection.databasePath();
    QList<QVariantList> rows;
    {
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        if (!query.exec(queryText()))
            throw StoreError::fromSql(path, StoreError::Action::Read, query.lastError(),
                                      m_connection.busyTimeout());
        const QStringList fields = receiptFieldNames();
        const QSqlRecord record = query.record();
        QList<int> columns;
        for (const QString &field : fields) {
            const int column = record.indexOf(field);
            if (column < 0) {
                throw Error(u"票据数据库 %1 的查询结果缺少字段“%2”。请检查表 fp 和 xm 的列。"_qs
                                .arg(path, field));
            }
            columns << column;
        }
        while (query.next()) {
            QVariantList row;
            row.reserve(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                row << reportValue(fields[i], query.value(columns[i]));
            rows << row;
        }
        if (query.lastError().isValid())
            throw StoreError::fromSql(path, StoreError::Action::Read, query.lastError(),
                                      m_connection.busyTimeout());
    }
    m_rows = std::move(rows);
    m_open = true;
}

void ReceiptDataset::close()
{
    m_rows.clear();
    m_open = false;
}

bool ReceiptDataset::isOpen() const
{
    return m_open;
}

int ReceiptDataset::rowCount() const
{
    return int(m_rows.size());
}

QVariant ReceiptDataset::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return {};
    return m_rows[row][field];
}

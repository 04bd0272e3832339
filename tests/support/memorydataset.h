/*
 * An in-memory report::Dataset for tests that holds its rows as QVariant lists and counts every
 * open() and close() call, plus helpers that build the receipt field list and a receipt dataset
 * with a given number of item lines. Rows are only visible while the dataset is open. rowCount()
 * reads zero until open() is called, so a test can tell whether the engine opened the dataset
 * before reading it.
 */
#pragma once

#include "report/dataset.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// A dataset held in memory for tests; counts how often the engine opens and closes it.
class MemoryDataset : public report::Dataset
{
public:
    // Rows are given in field order. Nothing checks a row's width against the field list.
    MemoryDataset(QString name, QStringList fields, QList<QVariantList> rows = {})
        : m_name(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    void open() override { m_open = true; ++opens; }
    void close() override { m_open = false; ++closes; }
    bool isOpen() const override { return m_open; }
    // Returns zero while closed, however many rows are held.
    int rowCount() const override { return m_open ? int(m_rows.size()) : 0; }
    // Ignores the open state. The row must be in range, but a field past a short row's end reads
    // as an invalid QVariant.
    QVariant value(int row, int field) const override { return m_rows.at(row).value(field); }

    void appendRow(const QVariantList &row) { m_rows.append(row); }

    // These counters are bumped on every call, even when the dataset is already open or closed, so
    // a test can compare how often each happened.
    int opens = 0;
    int closes = 0;

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    bool m_open = false;
};

// The 17 fields of frxDBDataset1 in their order.
inline QStringList receiptFields()
{
    // value() reads fields by position, so receiptDataset's rows follow exactly this order.
    return {QStringLiteral("编号"), QStringLiteral("项目"), QStringLiteral("单位"),
            QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
            QStringLiteral("开票时间"), QStringLiteral("行业分类"), QStringLiteral("发票号码"),
            QStringLiteral("顾客名称"), QStringLiteral("地址"), QStringLiteral("大写金额"),
            QStringLiteral("开票人"), QStringLiteral("收款人"), QStringLiteral("开票单位"),
            QStringLiteral("备注"), QStringLiteral("小写金额")};
}

// A receipt of `lines` item lines as the joined query returns it: item columns, then header.
inline MemoryDataset receiptDataset(int lines)
{
    // Starts closed with both counters at zero.
    MemoryDataset dataset(QStringLiteral("frxDBDataset1"), receiptFields());
    for (int i = 0; i < lines; ++i) {
        // The price rises by one per line, and the amount is the price times the quantity "2". For
        // example, the third line (i = 2) gives price 14.5 and amount 29.
        const double price = 12.5 + i;
        // Item numbers count from 1, and every row repeats the same header values. The 开票单位 column
        // is left as an empty QString.
        dataset.appendRow({i + 1, QStringLiteral("办公用品%1").arg(i + 1), QStringLiteral("个"),
                           QStringLiteral("2"), QString::number(price), QString::number(price * 2),
                           QStringLiteral("2026-12-12"), QStringLiteral("零售业"),
                           QStringLiteral("No.00012345"), QStringLiteral("北京泓穆科技有限公司"),
                           QStringLiteral("北京市海淀区中关村大街1号"),
                           QStringLiteral("壹佰贰拾叁圆整"), QStringLiteral("张三"),
                           QStringLiteral("李四"), QString(), QStringLiteral("加急"),
                           QStringLiteral("123")});
    }
    return dataset;
}

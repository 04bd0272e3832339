/*
 * Supplies an in-memory report::Dataset for the benchmarks, whose rows differ only in field 0 and
 * report a row count only between open() and close().
 */
#pragma once

// The receipt dataset the report benchmarks run over.

#include "report/dataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace bench {

// frxDBDataset1 in memory: `rows` item lines, the header repeated in each as the query does.
class RowsDataset : public report::Dataset
{
public:
    explicit RowsDataset(int rows) : m_rows(rows) {}
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    QStringList fieldNames() const override
    {
        return {u"编号"_qs, u"项目"_qs, u"单位"_qs, u"数量"_qs, u"单价"_qs, u"金额"_qs,
                u"开票时间"_qs, u"行业分类"_qs, u"发票号码"_qs, u"顾客名称"_qs, u"地址"_qs,
                u"大写金额"_qs, u"开票人"_qs, u"收款人"_qs, u"开票单位"_qs, u"备注"_qs,
                u"小写金额"_qs};
    }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    // A closed dataset reports zero rows, so callers must call open() first; for example,
    // RowsDataset(3) gives 0, then 3 once opened.
    int rowCount() const override { return m_open ? m_rows : 0; }
    QVariant value(int row, int field) const override
    {
        // Neither row nor field is range-checked, so any field index above 5 returns the default
        // text.
        switch (field) {
        // Field 0 numbers rows from one: row 0 gives 1.
        case 0: return row + 1;
        case 1: return QStringLiteral("办公用品");
        case 2: return QStringLiteral("个");
        case 3: return QStringLiteral("2");
        case 4: return QStringLiteral("12.5");
        case 5: return QStringLiteral("25");
        default: return QStringLiteral("北京泓穆科技有限公司");
        }
    }

private:
    int m_rows;
    bool m_open = false;
};

} // namespace bench

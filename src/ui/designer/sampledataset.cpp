/*
 * Builds every row once, in the constructor, from the three fixed item lines. Each row maps the
 * requested field names to that line's values, else to receipt-wide header values shared by all
 * rows, else to the field's own name. value only looks the result up in the stored table.
 */
#include "sampledataset.h"

#include "core/capitals.h"

#include <QDate>
#include <QHash>

namespace designer {

namespace {

struct SampleLine
{
    const char16_t *item;
    const char16_t *unit;
    double quantity;
    double price;
};

constexpr SampleLine Lines[] = {
    {u"复印纸 A4", u"箱", 2, 120.0},
    {u"硒鼓", u"个", 1, 85.5},
    {u"装订", u"次", 5, 3.0},
};

} // namespace

SampleDataset::SampleDataset(const QString &name, const QStringList &fields)
    : m_name(name)
    , m_fields(fields)
{
    // The total comes from the same lines as the row amounts: 2×120 + 1×85.5 + 5×3 = 340.50. The
    // header's number and its capitals, taken from the same two-decimal text, therefore agree with
    // the rows.
    double total = 0;
    for (const SampleLine &line : Lines)
        total += line.quantity * line.price;
    const QString totalText = QString::number(total, 'f', 2);
    const QHash<QString, QVariant> header{
        {QStringLiteral("开票时间"), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))},
        {QStringLiteral("行业分类"), QStringLiteral("商业")},
        {QStringLiteral("发票号码"), QStringLiteral("000001")},
        {QStringLiteral("顾客名称"), QStringLiteral("示例顾客有限公司")},
        {QStringLiteral("地址"), QStringLiteral("示例市示例路 1 号")},
        {QStringLiteral("大写金额"), AmountToCapitals(totalText)},
        {QStringLiteral("开票人"), QStringLiteral("张三")},
        {QStringLiteral("收款人"), QStringLiteral("李四")},
        {QStringLiteral("开票单位"), QStringLiteral("示例商店")},
        {QStringLiteral("备注"), QStringLiteral("示例数据，不是已保存的票据")},
        {QStringLiteral("小写金额"), total},
    };
    int number = 0;
    for (const SampleLine &line : Lines) {
        const QHash<QString, QVariant> values{
            {QStringLiteral("编号"), ++number},
            {QStringLiteral("项目"), QString::fromUtf16(line.item)},
            {QStringLiteral("单位"), QString::fromUtf16(line.unit)},
            {QStringLiteral("数量"), line.quantity},
            {QStringLiteral("单价"), line.price},
            {QStringLiteral("金额"), line.quantity * line.price},
        };
        QVariantList row;
        for (const QString &field : m_fields)
            row.append(values.contains(field) ? values.value(field)
                                              : header.value(field, QVariant(field)));
        m_rows.append(row);
    }
}

QVariant SampleDataset::value(int row, int field) const
{
    // An out-of-range row or field gives an invalid QVariant.
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows.at(row).at(field);
}

} // namespace designer

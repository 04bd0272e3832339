/*
 * Holds a fixed table of the receipt's fields, each with its Chinese name, the table it belongs to
 * and its kind of value. The lookups by Field index the array directly. The list builders and
 * isNumber walk it in declaration order. reference wraps a field name in the report's dataset
 * syntax.
 */
#include "receiptfields.h"

namespace ReceiptFields {

namespace {

struct Definition
{
    const char16_t *name;
    Table table;
    Kind kind;
};

// The entries are indexed by Field, so their order must follow the Field numbering.
// ItemGrid::reset reads its captions as Item + column, which requires the five entries from 项目 to
// 金额 to stay consecutive in grid column order.
constexpr Definition Definitions[Count] = {
    {u"编号", Table::Items, Kind::RowNumber},   {u"项目", Table::Items, Kind::Text},
    {u"单位", Table::Items, Kind::Text},        {u"数量", Table::Items, Kind::Number},
    {u"单价", Table::Items, Kind::Number},      {u"金额", Table::Items, Kind::Number},
    {u"开票时间", Table::Header, Kind::Date},   {u"行业分类", Table::Header, Kind::Text},
    {u"发票号码", Table::Header, Kind::Text},   {u"顾客名称", Table::Header, Kind::Text},
    {u"地址", Table::Header, Kind::Text},       {u"大写金额", Table::Header, Kind::Text},
    {u"开票人", Table::Header, Kind::Text},     {u"收款人", Table::Header, Kind::Text},
    {u"开票单位", Table::Header, Kind::Text},   {u"备注", Table::Header, Kind::Text},
    {u"小写金额", Table::Header, Kind::Number},
};

} // namespace

QString datasetName()
{
    return QStringLiteral("frxDBDataset1");
}

QString name(Field field)
{
    return QString::fromUtf16(Definitions[field].name);
}

Table table(Field field)
{
    return Definitions[field].table;
}

Kind kind(Field field)
{
    return Definitions[field].kind;
}

QStringList typedHeaderFields()
{
    QStringList result;
    // These are fixed subsets listed in their own order, not filtered from the table.
    for (const Field field : {InvoiceDate, Category, Number, Customer, Address, Issuer, Payee, Remark})
        result << name(field);
    return result;
}

QStringList typedItemFields()
{
    QStringList result;
    for (const Field field : {Item, Unit, Quantity, Price, Amount})
        result << name(field);
    return result;
}

QStringList names()
{
    QStringList result;
    result.reserve(Count);
    for (const Definition &definition : Definitions)
        result << QString::fromUtf16(definition.name);
    return result;
}

QStringList columns(Table table)
{
    QStringList result;
    for (const Definition &definition : Definitions) {
        if (definition.table == table)
            result << QString::fromUtf16(definition.name);
    }
    return result;
}

bool isNumber(const QString &field)
{
    for (const Definition &definition : Definitions) {
        // Matching is by name; four entries have Kind::Number: 数量, 单价, 金额 and 小写金额.
        if (definition.kind == Kind::Number && field == QStringView(definition.name))
            return true;
    }
    return false;
}

QString reference(const QString &field)
{
    // Gives, for example, [frxDBDataset1."金额"]; the name is inserted unchanged, without escaping.
    return QStringLiteral("[%1.\"%2\"]").arg(datasetName(), field);
}

QString reference(Field field)
{
    return reference(name(field));
}

} // namespace ReceiptFields

/*
 * Gives each spreadsheet column at most one receipt field and each field at most one column. The
 * operator's pairs come first; then every field still free is looked for under its own normalized
 * name, and only after that under its synonyms, skipping ignored columns. A second column that
 * fits a field already taken throws an Error naming both, so an ambiguity is refused rather than
 * guessed.
 */
#include "batch/columnmatch.h"

#include "batch/batchtable.h"
#include "core/error.h"

#include <QRegularExpression>

QStringList ColumnMatch::synonyms(const QString &field)
{
    // Synonyms are compared with normalized column names, so they are written lower-case without
    // spaces or brackets; the field's own name is left out because the first pass covers it.
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("开票时间"), {QStringLiteral("日期"), QStringLiteral("开票日期"), QStringLiteral("单据日期"),
                                  QStringLiteral("业务日期"), QStringLiteral("销售日期"), QStringLiteral("时间"),
                                  QStringLiteral("date")}},
        {QStringLiteral("行业分类"), {QStringLiteral("行业"), QStringLiteral("分类"), QStringLiteral("类别"),
                                  QStringLiteral("行业类别")}},
        {QStringLiteral("发票号码"), {QStringLiteral("单号"), QStringLiteral("票号"), QStringLiteral("发票号"),
                                  QStringLiteral("票据号码"), QStringLiteral("票据号"), QStringLiteral("号码"),
                                  QStringLiteral("单据编号"), QStringLiteral("单据号"), QStringLiteral("收据号"),
                                  QStringLiteral("no"), QStringLiteral("no.")}},
        {QStringLiteral("顾客名称"), {QStringLiteral("客户名称"), QStringLiteral("客户"), QStringLiteral("顾客"),
                                  QStringLiteral("客户名"), QStringLiteral("购买方"), QStringLiteral("购买方名称"),
                                  QStringLiteral("购货单位"), QStringLiteral("付款单位"), QStringLiteral("付款人"),
                                  QStringLiteral("交款人"), QStringLiteral("租户"), QStringLiteral("姓名")}},
        {QStringLiteral("地址"), {QStringLiteral("客户地址"), QStringLiteral("顾客地址"), QStringLiteral("联系地址"),
                                QStringLiteral("地址电话")}},
        {QStringLiteral("开票人"), {QStringLiteral("制单人"), QStringLiteral("制单"), QStringLiteral("开票员"),
                                 QStringLiteral("经办人")}},
        {QStringLiteral("收款人"), {QStringLiteral("收款"), QStringLiteral("收银员"), QStringLiteral("收款员")}},
        {QStringLiteral("备注"), {QStringLiteral("说明"), QStringLiteral("附注")}},
        {QStringLiteral("项目"), {QStringLiteral("品名"), QStringLiteral("商品名称"), QStringLiteral("商品"),
                                QStringLiteral("名称"), QStringLiteral("货品名称"), QStringLiteral("货物名称"),
                                QStringLiteral("项目名称"), QStringLiteral("服务名称"), QStringLiteral("收费项目"),
                                QStringLiteral("费用名称"), QStringLiteral("摘要")}},
        {QStringLiteral("单位"), {QStringLiteral("计量单位")}},
        {QStringLiteral("数量"), {QStringLiteral("数目"), QStringLiteral("件数"), QStringLiteral("qty")}},
        {QStringLiteral("单价"), {QStringLiteral("价格"), QStringLiteral("售价"), QStringLiteral("销售单价"),
                                QStringLiteral("price")}},
        {QStringLiteral("金额"), {QStringLiteral("总价"), QStringLiteral("小计"), QStringLiteral("合计金额"),
                                QStringLiteral("金额合计"), QStringLiteral("价税合计"), QStringLiteral("amount")}},
    };
    // A field without an entry gets an empty list and matches nothing in the second pass.
    return names.value(field);
}

QString ColumnMatch::normalized(const QString &name)
{
    // Removes every bracketed part, with ASCII and full-width brackets mixed freely: 单价（元/斤） and
    // 单价(元) both become 单价.
    static const QRegularExpression unit(QStringLiteral("[(（\\[【][^)）\\]】]*[)）\\]】]"));
    QString text = name;
    text.remove(unit);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    text.remove(QChar(0xFEFF));
    text.remove(u'：');
    text.remove(u':');
    // Case is folded last, so Qty and QTY both match the synonym qty.
    return text.toLower();
}

ColumnMatch::ColumnMatch(const QStringList &columns, const ColumnMapping &mapping)
    : m_columns(columns)
    , m_fieldOfColumn(columns.size())
{
    const QStringList fields = ColumnMapping::fieldNames();
    // assign refuses a field another column already holds; it does not look at the target column,
    // which callers test first.
    auto assign = [&](int column, const QString &field) {
        for (int other = 0; other < m_fieldOfColumn.size(); ++other) {
            if (m_fieldOfColumn[other] == field) {
                throw Error(QStringLiteral("%1 列（%2）和 %3 列（%4）都可以作为“%5”。请用 --column %5=列名 指定用哪一列。")
                                .arg(BatchTable::columnLetter(other), columns[other],
                                     BatchTable::columnLetter(column), columns[column], field));
            }
        }
        m_fieldOfColumn[column] = field;
    };

    // The operator's word first: it may also give a column a field its name would not suggest.
    for (const auto &[field, name] : mapping.pairs()) {
        int found = -1;
        // The first column that fits wins, so of two columns that normalize alike the leftmost is
        // taken.
        for (int column = 0; column < columns.size() && found < 0; ++column) {
            if (columns[column].trimmed() == name.trimmed()
                || normalized(columns[column]) == normalized(name))
                found = column;
        }
        if (found < 0)
            throw Error(QStringLiteral("列对应“%1=%2”：文件中没有名为“%2”的列；文件的列：%3。")
                            .arg(field, name, columns.join(QStringLiteral("、"))));
        // A column named by two fields is refused; one field named twice cannot reach here because
        // ColumnMapping keeps one pair per field.
        if (!m_fieldOfColumn[found].isEmpty())
            throw Error(QStringLiteral("列“%1”被指定给了“%2”和“%3”两个字段。").arg(name, m_fieldOfColumn[found], field));
        assign(found, field);
    }
    // Then the field's own name, then its other names; a field the operator mapped stays so, and
    // a column the operator set aside fills nothing.
    QStringList ignored;
    for (const QString &name : mapping.ignoredColumns())
        ignored << normalized(name);
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &field : fields) {
            // A field the operator mapped, or one matched in the first pass, is skipped in the
            // second, so its own name beats its synonyms.
            if (columnOf(field) >= 0)
                continue;
            QStringList names = {normalized(field)};
            if (pass == 1)
                names = synonyms(field);
            // Every column is scanned, not just up to the first fit, so two fitting columns throw
            // through assign: columns 客户 and 顾客 both fit 顾客名称 in the second pass, and the second
            // of them throws.
            for (int column = 0; column < columns.size(); ++column) {
                const QString name = normalized(columns[column]);
                if (m_fieldOfColumn[column].isEmpty() && names.contains(name) && !ignored.contains(name))
                    assign(column, field);
            }
        }
    }
}

int ColumnMatch::columnOf(const QString &field) const
{
    return int(m_fieldOfColumn.indexOf(field));
}

QString ColumnMatch::fieldOf(int column) const
{
    // value returns an empty string for an index out of range.
    return m_fieldOfColumn.value(column);
}

QStringList ColumnMatch::unmatchedColumns() const
{
    QStringList names;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_fieldOfColumn[column].isEmpty())
            names << (m_columns[column].isEmpty() ? BatchTable::columnLetter(column) + QStringLiteral(" 列（无名）")
                                                  : m_columns[column]);
    }
    return names;
}

QStringList ColumnMatch::missingRequired() const
{
    QStringList missing;
    if (columnOf(QStringLiteral("项目")) < 0)
        missing << QStringLiteral("项目");
    // An amount column is needed only when quantity and unit price cannot give the amount: with 数量
    // and 单价 both matched, 金额 may be absent.
    const bool computed = columnOf(QStringLiteral("数量")) >= 0 && columnOf(QStringLiteral("单价")) >= 0;
    if (!computed && columnOf(QStringLiteral("金额")) < 0)
        missing << QStringLiteral("金额");
    return missing;
}

#include "receiptstatements.h"

#include "core/itemgrid.h"
#include "core/numbertext.h"
#include "core/receiptheader.h"

#include <QDate>

namespace ReceiptStatements {

QString deleteHeaders()
{
    return u"delete from fp"_qs;
}

QString deleteItems()
{
    return u"delete from xm"_qs;
}

QString quoted(const QString &text)
{
    QString result = text;
    result.replace(u'\'', u"''"_qs);
    return u'\'' + result + u'\'';
}

QString dateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString headerInsert(const ReceiptHeader &header, const QString &totalInFigures,
                     const QLocale &locale)
{
    // "," between the values up to the payee, ", " before the remark and before the total.
    return u"insert into fp (开票时间,行业分类,发票号码,顾客名称,地址,大写金额,开票人,收款人,备注,小写金额)"
           " values ("_qs
        + quoted(dateText(header.invoiceDate, locale)) + u','
        + quoted(header.category) + u','
        + quoted(header.number) + u','
        + quoted(header.customer) + u','
        + quoted(header.address) + u','
        + quoted(header.capitals) + u','
        + quoted(header.issuer) + u','
        + quoted(header.payee) + u", "_qs
        + quoted(header.remark) + u", "_qs
        + quoted(totalInFigures) + u')';
}

QString itemInsert(const QStringList &cells)
{
    Q_ASSERT(cells.size() == ItemGrid::ColumnCount);
    QStringList values;
    for (const QString &cell : cells)
        values << quoted(cell);
    return u"insert into xm (项目,单位,数量,单价,金额) values ("_qs + values.join(u',') + u')';
}

QStringList saveInvoiceStatements(const ReceiptHeader &header, const ItemGrid &grid,
                                  const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    const QChar separator = point.size() == 1 ? point.front() : QChar(u'.');
    QStringList statements;
    statements << headerInsert(header, NumberText::format(grid.columnTotal(), separator), locale);
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        if (ItemGrid::isBlank(grid.cell(ItemGrid::ItemColumn, row)))
            continue;
        QStringList cells;
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            cells << grid.cell(column, row);
        statements << itemInsert(cells);
    }
    return statements;
}

} // namespace ReceiptStatements

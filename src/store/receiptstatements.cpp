/*
 * Builds the literal SQL texts that replace the stored receipt. Every value passes through
 * quoted(). The header insert lists the header columns minus 开票单位, and each item insert lists the
 * item columns minus 编号. saveInvoiceStatements() gives the header insert, with the grid's total
 * formatted with the locale's decimal point, followed by one insert per non-blank item row.
 */
#include "receiptstatements.h"

#include "core/itemgrid.h"
#include "core/numbertext.h"
#include "core/receiptfields.h"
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
    // O'Brien becomes 'O''Brien', which SQLite reads back as O'Brien.
    result.replace(u'\'', u"''"_qs);
    return u'\'' + result + u'\'';
}

QString dateText(const QDate &date, const QLocale &locale)
{
    // The text depends on the locale, so reading it back needs the same locale.
    return locale.toString(date, QLocale::ShortFormat);
}

QString headerInsert(const ReceiptHeader &header, const QString &totalInFigures,
                     const QLocale &locale)
{
    // Every column but 开票单位, which the program never writes. "," between the values up to the
    // payee, ", " before the remark and before the total.
    QStringList columns = ReceiptFields::columns(ReceiptFields::Table::Header);
    // The ten values below are appended in a fixed order, which must match the order ReceiptFields
    // gives the remaining header columns.
    columns.removeOne(ReceiptFields::name(ReceiptFields::IssuingUnit));
    return u"insert into fp ("_qs + columns.join(u',') + u") values ("_qs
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
    // Five cells, one per item column, in the order of the column list built below.
    Q_ASSERT(cells.size() == ItemGrid::ColumnCount);
    QStringList values;
    for (const QString &cell : cells)
        values << quoted(cell);
    // Every column but 编号, the row id the database numbers.
    QStringList columns = ReceiptFields::columns(ReceiptFields::Table::Items);
    columns.removeOne(ReceiptFields::name(ReceiptFields::RowNumber));
    return u"insert into xm ("_qs + columns.join(u',') + u") values ("_qs + values.join(u',') + u')';
}

QStringList saveInvoiceStatements(const ReceiptHeader &header, const ItemGrid &grid,
                                  const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    // A locale whose decimal point is more than one character falls back to '.'.
    const QChar separator = point.size() == 1 ? point.front() : QChar(u'.');
    QStringList statements;
    statements << headerInsert(header, NumberText::format(grid.columnTotal(), separator), locale);
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        // Rows with a blank item cell are skipped, so the stored lines have no blank rows even
        // when the grid has gaps.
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

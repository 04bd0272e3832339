#include "receiptschema.h"

#include "core/receiptfields.h"

namespace ReceiptSchema {

QStringList headerColumns()
{
    return ReceiptFields::columns(ReceiptFields::Table::Header);
}

QStringList itemColumns()
{
    return ReceiptFields::columns(ReceiptFields::Table::Items);
}

// Every value reaches these tables as a quoted text literal, and every column but 编号 is TEXT so
// that SQLite keeps the literal exactly as the operator typed it. The number-like columns
// (数量, 单价, 金额, 小写金额) are TEXT too, on purpose: NUMERIC or REAL affinity would rewrite
// "007" as 7, "1.50" as 1.5 and "1e3" as 1000, and it only understands "." as the decimal point,
// while our numbers carry the user's locale separator. The report dataset turns those four
// columns into numbers when it reads them (with the program's own NumberText rules), so a numeric
// report format gets a number and a text that is no number still prints as typed. The date is
// the user's short date text, which is also how the report shows it.
// 编号 is an INTEGER PRIMARY KEY (the row id) that the program never writes; SQLite numbers the
// rows in insertion order. 开票单位 is never written either and stays NULL.
QStringList createStatements()
{
    const auto create = [](const QString &table, ReceiptFields::Table fields) {
        QStringList columns;
        for (int f = 0; f < ReceiptFields::Count; ++f) {
            const auto field = ReceiptFields::Field(f);
            if (ReceiptFields::table(field) != fields)
                continue;
            const bool rowId = ReceiptFields::kind(field) == ReceiptFields::Kind::RowNumber;
            columns << ReceiptFields::name(field) + (rowId ? u" INTEGER PRIMARY KEY"_qs : u" TEXT"_qs);
        }
        return u"create table "_qs + table + u" ("_qs + columns.join(u", "_qs) + u')';
    };
    return {create(u"fp"_qs, ReceiptFields::Table::Header), create(u"xm"_qs, ReceiptFields::Table::Items)};
}

} // namespace ReceiptSchema

#include "receiptschema.h"

namespace ReceiptSchema {

QStringList headerColumns()
{
    return {u"开票时间"_qs, u"行业分类"_qs, u"发票号码"_qs, u"顾客名称"_qs, u"地址"_qs, u"大写金额"_qs,
            u"开票人"_qs, u"收款人"_qs, u"开票单位"_qs, u"备注"_qs, u"小写金额"_qs};
}

QStringList itemColumns()
{
    return {u"编号"_qs, u"项目"_qs, u"单位"_qs, u"数量"_qs, u"单价"_qs, u"金额"_qs};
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
    return {
        u"create table fp ("
        "开票时间 TEXT, 行业分类 TEXT, 发票号码 TEXT, 顾客名称 TEXT, 地址 TEXT, 大写金额 TEXT, "
        "开票人 TEXT, 收款人 TEXT, 开票单位 TEXT, 备注 TEXT, 小写金额 TEXT)"_qs,
        u"create table xm ("
        "编号 INTEGER PRIMARY KEY, 项目 TEXT, 单位 TEXT, 数量 TEXT, 单价 TEXT, 金额 TEXT)"_qs,
    };
}

} // namespace ReceiptSchema

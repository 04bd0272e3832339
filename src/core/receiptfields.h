#pragma once

#include <QString>
#include <QStringList>

// The receipt's vocabulary: the report dataset the templates name (frxDBDataset1), its 17 fields
// and what each holds. The fields are the columns of printdb.mdb's tables xm (item lines) and fp
// (receipt header); templates, the journal and its exports use the same words, so every name here
// is in files the program has written and must never change.
namespace ReceiptFields {

// The 17 fields in the dataset's order: xm's columns, then fp's, each table in its column order.
// The five item columns follow the item grid's columns (Item + ItemGrid::Column).
enum Field {
    RowNumber, // 编号
    Item,      // 项目
    Unit,      // 单位
    Quantity,  // 数量
    Price,     // 单价
    Amount,    // 金额
    InvoiceDate, // 开票时间
    Category,    // 行业分类
    Number,      // 发票号码
    Customer,    // 顾客名称
    Address,     // 地址
    Capitals,    // 大写金额
    Issuer,      // 开票人
    Payee,       // 收款人
    IssuingUnit, // 开票单位
    Remark,      // 备注
    Total,       // 小写金额
};
constexpr int Count = Total + 1;

enum class Table { Items, Header }; // xm, fp

// How a field's stored text reaches the report.
enum class Kind {
    RowNumber, // xm's row id, numbered by the database in insertion order
    Text,      // as typed
    Date,      // the user's short date text
    Number,    // a number as text: the report gets a double when the text is one
};

QString datasetName(); // "frxDBDataset1"
QString name(Field field);
Table table(Field field);
Kind kind(Field field);

QStringList names();                 // all 17, in the dataset's order
// What an operator types, as receipt files (JSON, batch tables) name it: the eight header fields
// of the entry form and the five item columns. The rest is numbered or computed.
QStringList typedHeaderFields();
QStringList typedItemFields();
QStringList columns(Table table);    // one table's columns in table order
bool isNumber(const QString &field); // a Kind::Number field, by name

// A field as a template's text names it: [frxDBDataset1."顾客名称"].
QString reference(const QString &field);
QString reference(Field field);

} // namespace ReceiptFields

#pragma once

#include <QDate>
#include <QString>

// The values one receipt carries besides its items, in the order they are stored. The total in
// figures is not here: it is always the item grid's column total.
struct ReceiptHeader
{
    QDate invoiceDate;  // 开票时间, DateTimePicker1
    QString category;   // 行业分类, ComboBox1
    QString number;     // 发票号码, Edit1
    QString customer;   // 顾客名称, Edit2
    QString address;    // 地址, Edit3
    QString capitals;   // 大写金额, Edit7
    QString issuer;     // 开票人, Edit4
    QString payee;      // 收款人, Edit5
    QString remark;     // 备注, Edit6
};

#pragma once

#include <QDate>
#include <QString>

// The values one receipt carries besides its items, in the order they are stored. The total in
// figures is not here: it is always the item grid's column total.
struct ReceiptHeader
{
    QDate invoiceDate; // 开票时间
    QString category;  // 行业分类
    QString number;    // 发票号码
    QString customer;  // 顾客名称
    QString address;   // 地址
    QString capitals;  // 大写金额
    QString issuer;    // 开票人
    QString payee;     // 收款人
    QString remark;    // 备注
};

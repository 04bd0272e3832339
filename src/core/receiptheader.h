#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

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

// What a receipt's print job is called in the printer's queue: the template's name, then the
// receipt's number and customer ("printpf: 票据 000125 张三"), so the queue tells receipts apart.
inline QString receiptJobName(const ReceiptHeader &header, const QString &templateName)
{
    QStringList parts;
    if (!header.number.trimmed().isEmpty())
        parts << header.number.trimmed();
    if (!header.customer.trimmed().isEmpty())
        parts << header.customer.trimmed();
    if (parts.isEmpty())
        return templateName;
    const QString receipt = QStringLiteral("票据 ") + parts.join(u' ');
    return templateName.isEmpty() ? receipt : templateName + QStringLiteral(": ") + receipt;
}

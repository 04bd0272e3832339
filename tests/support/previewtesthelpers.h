#pragma once

// Shared pieces of the preview tests: an in-memory receipt dataset, a printer catalog without
// printers, and a watcher that answers modal dialogs the code under test opens.

#include "print/printercatalog.h"
#include "report/dataset.h"
#include "report/preparedreport.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace PreviewTest {

// frxDBDataset1 held in memory: the 17 fields, one row per item line.
class FakeDataset : public report::Dataset
{
public:
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    QStringList fieldNames() const override
    {
        return {QStringLiteral("编号"), QStringLiteral("项目"), QStringLiteral("单位"),
                QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                QStringLiteral("开票时间"), QStringLiteral("行业分类"), QStringLiteral("发票号码"),
                QStringLiteral("顾客名称"), QStringLiteral("地址"), QStringLiteral("大写金额"),
                QStringLiteral("开票人"), QStringLiteral("收款人"), QStringLiteral("开票单位"),
                QStringLiteral("备注"), QStringLiteral("小写金额")};
    }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int rowCount() const override { return m_open ? int(rows.size()) : 0; }
    QVariant value(int row, int field) const override { return rows.at(row).value(field); }

    // A receipt for customer with one line per item: quantity 2, price 10, 11, 12 ...
    void setReceipt(const QString &customer, const QStringList &items)
    {
        rows.clear();
        for (int i = 0; i < items.size(); ++i) {
            const int price = 10 + i;
            rows.append({i + 1, items.at(i), QStringLiteral("个"), QStringLiteral("2"),
                         QString::number(price), QString::number(price * 2),
                         QStringLiteral("2026-12-12"), QStringLiteral("零售业"),
                         QStringLiteral("No.0042"), customer, QStringLiteral("北京市海淀区"),
                         QStringLiteral("贰拾圆整"), QStringLiteral("张三"), QStringLiteral("李四"),
                         QString(), QStringLiteral("加急"), QStringLiteral("20")});
        }
    }

    QList<QVariantList> rows;

private:
    bool m_open = false;
};

// A machine with no printer installed.
class NoPrinters : public PrinterCatalog
{
public:
    QStringList printerNames() const override { return {}; }
    QString defaultPrinterName() const override { return {}; }
};

// Every text printed on a page, in painting order.
inline QStringList pageTexts(const report::PreparedPage &page)
{
    QStringList texts;
    for (const report::PreparedItem &item : page.items)
        if (item.kind == report::PreparedItem::Kind::Text && !item.text.isEmpty())
            texts.append(item.text);
    return texts;
}

inline QStringList allTexts(const report::PreparedReport &prepared)
{
    QStringList texts;
    for (const report::PreparedPage &page : prepared.pages)
        texts += pageTexts(page);
    return texts;
}

// Calls handler for the active modal widget every few milliseconds while it lives; the handler
// closes what it is done with. Start it before the call that runs the modal loop.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(QWidget *)> handler)
        : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget())
                m_handler(modal);
        });
        m_timer.start(10);
    }

private:
    std::function<void(QWidget *)> m_handler;
    QTimer m_timer;
};

} // namespace PreviewTest

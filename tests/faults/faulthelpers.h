#pragma once

// Shared pieces of the fault tests: answering error boxes, reading the stored receipt on a
// connection of our own, typing a receipt into the main window, and running as root or not.

#include "core/itemgrid.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <unistd.h>

namespace Faults {

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// Answers every error box as soon as it opens and keeps its text; hands any other modal widget
// (a preview, the designer) to `other`.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> other = {})
        : m_other(std::move(other))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                texts << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->done(QMessageBox::Ok);
            } else if (m_other) {
                m_other(modal);
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    std::function<void(QWidget *)> m_other;
    QTimer m_timer;
};

// Runs sql on a connection of our own and returns every row, columns joined by '|'; a failure
// gives one line starting with "ERROR".
inline QStringList rows(const QString &databasePath, const QString &sql)
{
    QStringList result;
    const QString name = QStringLiteral("faults-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            result << QStringLiteral("ERROR ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql))
                result << QStringLiteral("ERROR ") + query.lastError().text();
            while (query.next()) {
                QStringList columns;
                for (int i = 0; i < query.record().count(); ++i)
                    columns << query.value(i).toString();
                result << columns.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<cannot read>");
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file");
}

// Types a receipt: the customer and one line per item (quantity 1, price 5).
inline void typeReceipt(MainWindow &form, const QString &customer, const QStringList &items,
                        const QString &remark = {})
{
    form.customerEdit->setText(customer);
    form.remarkEdit->setText(remark);
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row)
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            form.grid().setCell(column, row, QString());
    for (int i = 0; i < items.size(); ++i) {
        const int row = ItemGrid::FirstItemRow + i;
        form.grid().setCell(ItemGrid::ItemColumn, row, items.at(i));
        form.grid().setCell(ItemGrid::QuantityColumn, row, QStringLiteral("1"));
        form.grid().setCell(ItemGrid::PriceColumn, row, QStringLiteral("5"));
        form.grid().applyLineRule(row);
    }
}

} // namespace Faults

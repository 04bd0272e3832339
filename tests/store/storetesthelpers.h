#pragma once

// Helpers the store tests share: a grid filled from item rows, and the rows of a query read
// through a connection of the test's own (never the store's).

#include "core/itemgrid.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace StoreTest {

using Rows = QList<QVariantList>;

// Rows of cells (item, unit, quantity, price, amount) from item row 1 on; no line rule runs.
inline void fillGrid(ItemGrid &grid, const QList<QStringList> &items)
{
    grid.reset();
    for (int i = 0; i < items.size(); ++i) {
        for (int column = 0; column < items[i].size(); ++column)
            grid.setCell(column, ItemGrid::FirstItemRow + i, items[i][column]);
    }
}

// Runs statements on the file through a connection opened only for this call; returns the rows
// of the last one. Fails the test (by throwing a QString) when a statement fails.
inline Rows query(const QString &path, const QStringList &statements)
{
    const QString name = QStringLiteral("store-test-reader");
    Rows rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("test connection: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        for (const QString &statement : statements) {
            if (!q.exec(statement))
                qFatal("test statement %s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        }
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

inline Rows query(const QString &path, const QString &statement)
{
    return query(path, QStringList{statement});
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace StoreTest

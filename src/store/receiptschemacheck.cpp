#include "receiptschemacheck.h"

#include "receiptschema.h"
#include "storeerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace ReceiptSchemaCheck {

namespace {

struct Column
{
    QString name;
    QString type;
    bool primaryKey = false;
    // Set from table_xinfo's hidden flag, which is nonzero for generated and hidden columns.
    bool hidden = false;

    QString text() const
    {
        QString result = name + u' ' + (type.isEmpty() ? u"（无类型）"_qs : type);
        if (primaryKey)
            result += u" PRIMARY KEY"_qs;
        if (hidden)
            result += u"（生成列）"_qs;
        return result;
    }
    bool operator==(const Column &other) const
    {
        // SQLite keeps a declared type as written, so "text" and "TEXT" count as the same type.
        return name == other.name && type.compare(other.type, Qt::CaseInsensitive) == 0
            && primaryKey == other.primaryKey && hidden == other.hidden;
    }
};

// The columns as ReceiptSchema::createStatements() makes them.
QList<Column> expectedColumns(const QString &table)
{
    QList<Column> columns;
    // Anything but "fp" gets the item columns; problem() only asks for "fp" and "xm".
    if (table == u"fp") {
        for (const QString &name : ReceiptSchema::headerColumns())
            columns.append({name, u"TEXT"_qs});
    } else {
        for (const QString &name : ReceiptSchema::itemColumns()) {
            const bool id = name == u"编号";
            // 编号 is the one INTEGER primary key, matching "INTEGER PRIMARY KEY" in
            // createStatements(). Every other column is plain TEXT.
            columns.append({name, id ? u"INTEGER"_qs : u"TEXT"_qs, id});
        }
    }
    return columns;
}

QString describe(const QList<Column> &columns)
{
    QStringList texts;
    for (const Column &column : columns)
        texts << column.text();
    return texts.join(u"，"_qs);
}

// Table names compare as SQLite compares them: ASCII letters without regard to case.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString problem(const QSqlDatabase &db, const QString &databasePath, int busyTimeoutMs)
{
    const auto readFailed = [&](const QSqlQuery &query) {
        return StoreError::fromSql(databasePath, StoreError::Action::Open, query.lastError(),
                                   busyTimeoutMs);
    };
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"select type, name, tbl_name, sql from sqlite_master order by rowid"_qs))
        throw readFailed(query);
    QStringList tables;
    QString found;
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        const QString table = query.value(2).toString();
        // Simplified so "CREATE  VIRTUAL" with extra whitespace or a line break still matches the
        // prefix test below.
        const QString sql = query.value(3).toString().simplified();
        if (type == u"view") {
            found = u"含有视图“%1”"_qs.arg(name);
        } else if (type == u"trigger") {
            found = u"表 %1 上有触发器“%2”"_qs.arg(table, name);
        } else if (type == u"table") {
            // For example sqlite_sequence or sqlite_stat1.
            if (name.startsWith(u"sqlite_"_qs, Qt::CaseInsensitive))
                continue; // SQLite's own bookkeeping (statistics, sequences)
            if (!sameName(name, u"fp"_qs) && !sameName(name, u"xm"_qs))
                found = u"含有多余的表“%1”（只应有表 fp 和 xm）"_qs.arg(name);
            else if (sql.startsWith(u"create virtual"_qs, Qt::CaseInsensitive))
                found = u"表 %1 是虚拟表"_qs.arg(name);
            else
                tables << name.toLower();
        } else if (type != u"index") {
            found = u"含有未知的对象“%1”（%2）"_qs.arg(name, type);
        }
        if (!found.isEmpty())
            return found;
    }
    // Tells a read that failed part-way from the normal end of the rows.
    if (query.lastError().isValid())
        throw readFailed(query);
    query.finish();

    // fp is checked before xm, so a file lacking both reports fp.
    for (const QString &table : {u"fp"_qs, u"xm"_qs}) {
        if (!tables.contains(table))
            return u"缺少表 %1"_qs.arg(table);
        // The table name comes only from this fixed pair. A nonzero pk means the column is part of
        // the primary key.
        if (!query.exec(u"select name, type, pk, hidden from pragma_table_xinfo('%1') order by cid"_qs
                            .arg(table)))
            throw readFailed(query);
        QList<Column> columns;
        while (query.next()) {
            columns.append({query.value(0).toString(), query.value(1).toString(),
                            query.value(2).toInt() != 0, query.value(3).toInt() != 0});
        }
        if (query.lastError().isValid())
            throw readFailed(query);
        query.finish();
        const QList<Column> expected = expectedColumns(table);
        // The lists compare element by element, so the right columns in another order are also
        // reported.
        if (columns != expected) {
            return u"表 %1 的列应为“%2”，实际为“%3”"_qs.arg(table, describe(expected),
                                                            describe(columns));
        }
    }
    // An empty text means the schema matches.
    return {};
}

void verify(const QSqlDatabase &db, const QString &databasePath, int busyTimeoutMs)
{
    const QString found = problem(db, databasePath, busyTimeoutMs);
    if (!found.isEmpty())
        throw StoreError::wrongSchema(databasePath, found);
}

} // namespace ReceiptSchemaCheck

/*
 * Keeps prints waiting for a shared journal in an SQLite file with one outbox table, through a
 * named connection of its own per instance. Every public method opens the file on first use
 * through open; count, waiting and pending return nothing when the file is missing, so only add
 * and remove create it. Each row holds a record as compact JSON under its id, the journal it waits
 * for, and seq, which keeps insertion order. pending hands out the oldest rows first and remove
 * drops one by id.
 */
#include "journaloutbox.h"

#include "core/error.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString uniqueConnectionName()
{
    // Each instance gets a distinct connection name, so two outboxes, even on different threads,
    // never share one QSqlDatabase connection.
    static QAtomicInteger<quint64> counter;
    return u"piaoju-journal-outbox-%1"_qs.arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

JournalOutbox::JournalOutbox(QString path)
    : m_path(std::move(path))
    , m_name(uniqueConnectionName())
{
    // Only registers the connection; the file is opened later by open.
    QSqlDatabase::addDatabase(u"QSQLITE"_qs, m_name);
}

JournalOutbox::~JournalOutbox()
{
    {
        // The inner scope drops this handle before removeDatabase; false avoids opening the
        // connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString JournalOutbox::pathBeside(const QString &databasePath)
{
    return QFileInfo(databasePath).dir().filePath(u"journal-outbox.db"_qs);
}

void JournalOutbox::open()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen())
        return;
    db.setDatabaseName(m_path);
    // SQLite waits up to 5000 ms for a lock held by another connection before failing.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_qs);
    // Closes the connection before the error is thrown, so the next call runs open again instead
    // of taking a half-prepared file as open.
    auto failed = [this, &db](const QString &message) {
        db.close();
        return Error(u"无法打开待发送的票据记录 %1：%2"_qs.arg(QDir::toNativeSeparators(m_path), message));
    };
    if (!db.open())
        throw failed(db.lastError().text());
    QSqlQuery query(db);
    // WAL with synchronous=FULL keeps a committed row through a crash or power loss; the table is
    // created only when absent.
    for (const QString &statement :
         {u"PRAGMA journal_mode=WAL"_qs, u"PRAGMA synchronous=FULL"_qs,
          u"CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
          "id TEXT NOT NULL UNIQUE, payload TEXT NOT NULL, journal TEXT NOT NULL DEFAULT '')"_qs}) {
        if (!query.exec(statement))
            throw failed(query.lastError().text());
    }
    // An outbox of an older version has no journal column: its records name no journal.
    if (!query.exec(u"SELECT count(*) FROM pragma_table_info('outbox') WHERE name = 'journal'"_qs) || !query.next())
        throw failed(query.lastError().text());
    const bool hasJournal = query.value(0).toInt() > 0;
    query.finish();
    // A table lacking the column gets it with default '', so its rows count as naming no journal.
    if (!hasJournal && !query.exec(u"ALTER TABLE outbox ADD COLUMN journal TEXT NOT NULL DEFAULT ''"_qs))
        throw failed(query.lastError().text());
}

void JournalOutbox::add(const JournalRecord &record, const QString &journal)
{
    open();
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    // ON CONFLICT DO NOTHING: adding an id already waiting keeps the first row and is no error.
    query.prepare(u"INSERT INTO outbox (id, payload, journal) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"_qs);
    query.addBindValue(record.id.toString(QUuid::WithoutBraces));
    query.addBindValue(QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact)));
    // A null name is stored as '', the same as an empty one.
    query.addBindValue(journal.isNull() ? QStringLiteral("") : journal);
    if (!query.exec())
        throw Error(u"无法把票据记入待发送的票据记录 %1：%2"_qs.arg(QDir::toNativeSeparators(m_path),
                                                                   query.lastError().text()));
}

int JournalOutbox::count(const QString &journal)
{
    // Asking makes no outbox: none there is none waiting.
    if (!QFileInfo::exists(m_path))
        return 0;
    open();
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    // Example: with rows naming '', "A" and "B", count("A") is 2, while count() asks for '' and
    // counts only the unnamed row.
    query.prepare(u"SELECT count(*) FROM outbox WHERE journal IN ('', ?)"_qs);
    query.addBindValue(journal.isNull() ? QStringLiteral("") : journal);
    if (!query.exec() || !query.next())
        throw Error(u"无法读取待发送的票据记录 %1：%2"_qs.arg(QDir::toNativeSeparators(m_path),
                                                            query.lastError().text()));
    return query.value(0).toInt();
}

QList<std::pair<QString, int>> JournalOutbox::waiting()
{
    if (!QFileInfo::exists(m_path))
        return {};
    open();
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    // '' sorts first, so unnamed records lead the list.
    if (!query.exec(u"SELECT journal, count(*) FROM outbox GROUP BY journal ORDER BY journal"_qs))
        throw Error(u"无法读取待发送的票据记录 %1：%2"_qs.arg(QDir::toNativeSeparators(m_path),
                                                            query.lastError().text()));
    QList<std::pair<QString, int>> counts;
    while (query.next())
        counts.append({query.value(0).toString(), query.value(1).toInt()});
    return counts;
}

QList<JournalRecord> JournalOutbox::pending(int limit, const QString &journal)
{
    if (!QFileInfo::exists(m_path))
        return {};
    open();
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    // limit goes into the text as a number and seq gives insertion order; a payload fromJson
    // cannot read throws and ends the whole read.
    query.prepare(u"SELECT payload FROM outbox WHERE journal IN ('', ?) ORDER BY seq LIMIT %1"_qs.arg(limit));
    query.addBindValue(journal.isNull() ? QStringLiteral("") : journal);
    if (!query.exec())
        throw Error(u"无法读取待发送的票据记录 %1：%2"_qs.arg(QDir::toNativeSeparators(m_path),
                                                            query.lastError().text()));
    QList<JournalRecord> records;
    while (query.next())
        records << JournalRecord::fromJson(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
    return records;
}

void JournalOutbox::remove(const QUuid &id)
{
    open();
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    // Removing an id that is not there deletes nothing and is no error.
    query.prepare(u"DELETE FROM outbox WHERE id = ?"_qs);
    query.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!query.exec())
        throw Error(u"无法更新待发送的票据记录 %1：%2"_qs.arg(QDir::toNativeSeparators(m_path),
                                                            query.lastError().text()));
}

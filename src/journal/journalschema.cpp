/*
 * Builds the journal's tables as CREATE statements for SQLite or PostgreSQL, and decides from an
 * open SQLite file's application_id and its sqlite_master entries whether the file is a journal.
 * The expected entries come from building a fresh journal once in an in-memory database and
 * reading its sqlite_master back. They are split into the plain tables and indexes and into what
 * each FTS5 statement adds. inspect compares the file's entries with these by name and by exact
 * CREATE text, so any extra, missing or altered table or index makes the file fail the test.
 */
#include "journalschema.h"

#include "core/error.h"

#include <QAtomicInteger>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace JournalSchema {

namespace {

// A text column: names compare byte by byte on both databases, so a prefix is a range the index
// answers.
QString textColumn(bool postgres)
{
    return postgres ? u"TEXT COLLATE \"C\" NOT NULL DEFAULT ''"_qs : u"TEXT NOT NULL DEFAULT ''"_qs;
}

// name -> "type: sql" of every table and index the user (not SQLite itself) made.
using Objects = QMap<QString, QString>;

// Keys by name so two files compare entry by entry. A failed query returns an empty map, which
// then fails the required part like a file without tables.
Objects objectsOf(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Objects objects;
    // ESCAPE makes the underscore literal, so only SQLite's own sqlite_ names are left out, not a
    // user table such as sqlitedata.
    if (!query.exec(u"SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_qs))
        return objects;
    while (query.next())
        objects.insert(query.value(1).toString(), query.value(0).toString() + u": "_qs + query.value(2).toString());
    return objects;
}

// What a journal made by this program holds: the tables and indexes always, the text indexes
// where this SQLite has FTS5 (the character index came later: an earlier journal may lack it).
struct Expected
{
    Objects required;
    Objects trigram;
    Objects characters;
};

Expected expectedObjects()
{
    // Each call gets its own connection name, since Qt keeps connections by name and a second
    // addDatabase under the same name would replace the first.
    static QAtomicInteger<quint64> counter;
    const QString name = u"piaoju-journal-schema-%1"_qs.arg(counter.fetchAndAddRelaxed(1));
    Expected expected;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, name);
        db.setDatabaseName(u":memory:"_qs);
        if (db.open()) {
            QSqlQuery query(db);
            for (const QString &statement : statements(false))
                query.exec(statement);
            expected.required = objectsOf(db);
            // Where this SQLite lacks FTS5 the statement fails and adds nothing, leaving trigram
            // and characters empty. Otherwise each virtual table brings its FTS5 shadow tables,
            // and all of them land in its part.
            query.exec(trigramIndexStatement());
            Objects withTrigrams = objectsOf(db);
            query.exec(characterIndexStatement());
            const Objects all = objectsOf(db);
            for (auto it = all.begin(); it != all.end(); ++it) {
                if (expected.required.contains(it.key()))
                    continue;
                (withTrigrams.contains(it.key()) ? expected.trigram : expected.characters).insert(it.key(), it.value());
            }
        }
        // The connection is closed and its handle ends with this block before removeDatabase,
        // which Qt wants called only once no QSqlDatabase for the name is left.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return expected;
}

// Whether `objects` holds all of `part` exactly (true), none of it (false), or a mix (throws).
bool holdsPart(const Objects &objects, const Objects &part, bool *mixed)
{
    int found = 0;
    for (auto it = part.begin(); it != part.end(); ++it)
        found += objects.value(it.key()) == it.value() ? 1 : 0;
    // A part of 3 entries with 2 matching (same name and same "type: sql") gives found 2, so
    // *mixed is set and false is returned. An empty part returns false and leaves *mixed alone.
    if (found != 0 && found != part.size())
        *mixed = true;
    return found != 0 && found == part.size();
}

} // namespace

QStringList statements(bool postgres)
{
    const QString text = textColumn(postgres);
    const QString real = postgres ? u"DOUBLE PRECISION"_qs : u"REAL"_qs;
    return {
        u"CREATE TABLE IF NOT EXISTS journal_meta (key %1 PRIMARY KEY, value %1)"_qs.arg(text),
        // One row per receipt: its first print. The fingerprint tells a reprint from a new receipt.
        u"CREATE TABLE IF NOT EXISTS receipts (id %1 PRIMARY KEY, fingerprint %1 UNIQUE, "
        "invoice_date %1, category %1, number %1, customer %1, address %1, capitals %1, issuer %1, "
        "payee %1, remark %1, total %1, total_value %2 NOT NULL DEFAULT 0, printed_at %1, host %1, "
        "user_name %1, search_text %1)"_qs.arg(text, real),
        u"CREATE TABLE IF NOT EXISTS receipt_lines (receipt_id %1, line_no INTEGER NOT NULL, "
        "item %1, unit %1, quantity %1, price %1, amount %1, PRIMARY KEY (receipt_id, line_no))"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS reprints (id %1 PRIMARY KEY, receipt_id %1, printed_at %1, "
        "host %1, user_name %1)"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS customers (name %1 PRIMARY KEY, address %1, last_used %1)"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS items (name %1 PRIMARY KEY, unit %1, price %1, last_used %1)"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS number_claims (number %1 PRIMARY KEY, seat %1, claimed_at %1)"_qs.arg(text),
        u"CREATE INDEX IF NOT EXISTS receipts_printed ON receipts (printed_at, id)"_qs,
        u"CREATE INDEX IF NOT EXISTS receipts_date ON receipts (invoice_date)"_qs,
        u"CREATE INDEX IF NOT EXISTS receipts_number ON receipts (number)"_qs,
        u"CREATE INDEX IF NOT EXISTS reprints_receipt ON reprints (receipt_id)"_qs,
    };
}

QString trigramIndexStatement()
{
    return u"CREATE VIRTUAL TABLE IF NOT EXISTS receipts_text USING fts5("
           "search_text, content='', tokenize='trigram')"_qs;
}

QString characterIndexStatement()
{
    return u"CREATE VIRTUAL TABLE IF NOT EXISTS receipts_chars USING fts5("
           "chars, content='', tokenize='unicode61 remove_diacritics 0')"_qs;
}

FileState inspect(const QSqlDatabase &db, const QString &display, int knownVersion)
{
    QSqlQuery query(db);
    if (!query.exec(u"PRAGMA application_id"_qs) || !query.next())
        throw Error(u"无法读取票据记录 %1：%2"_qs.arg(display, query.lastError().text()));
    const qint32 mark = qint32(query.value(0).toLongLong());
    query.finish();
    // Built once per process on first use, through the thread-safe initialisation of a local
    // static.
    static const Expected expected = expectedObjects();
    Objects objects = objectsOf(db);

    const auto notJournal = [&display] {
        return Error(u"%1 不是票据记录文件（它是别的程序的数据库，或者是空文件），程序不会改动它。"
                     "请在设置中指定票据记录的位置，或把这个文件移走后再试。"_qs.arg(display));
    };
    if (mark != ApplicationId && mark != 0)
        throw notJournal();
    // Only a marked file is asked its version. A schema_version of 3 with knownVersion 2 throws,
    // while a missing table or row, or a non-numeric value (toInt gives 0), lets the check pass.
    if (mark == ApplicationId && query.exec(u"SELECT value FROM journal_meta WHERE key = 'schema_version'"_qs)
        && query.next() && query.value(0).toString().toInt() > knownVersion) {
        throw Error(u"票据记录 %1 由较新版本的程序建立（格式 %2，本程序认识到 %3），请升级本程序。"_qs
                        .arg(display, query.value(0).toString()).arg(knownVersion));
    }
    query.finish();
    bool mixed = false;
    const bool required = holdsPart(objects, expected.required, &mixed);
    const bool trigram = holdsPart(objects, expected.trigram, &mixed);
    const bool characters = holdsPart(objects, expected.characters, &mixed);
    // objects is a copy, so removing every expected name leaves only what this program would not
    // make, and any entry left makes the file not exact.
    for (const Objects *part : {&expected.required, &expected.trigram, &expected.characters}) {
        for (auto it = part->begin(); it != part->end(); ++it)
            objects.remove(it.key());
    }
    // Trigrams without the character index are accepted, since an earlier journal may lack it; the
    // character index without trigrams is not. Without FTS5 both parts are empty and false, so the
    // last term holds.
    const bool exact = required && !mixed && objects.isEmpty() && (trigram || !characters);
    // An unmarked file must match exactly to count as an earlier journal. An empty file has no
    // required tables and is refused like any other database.
    if (mark == 0) {
        if (!exact)
            throw notJournal();
        return FileState::EarlierJournal;
    }
    if (!exact) {
        throw Error(u"票据记录 %1 的表与本程序的不同（可能被别的程序改过），程序不会改动它。"
                    "请用备份恢复它，或在设置中指定另一个票据记录。"_qs.arg(display));
    }
    return FileState::Journal;
}

} // namespace JournalSchema

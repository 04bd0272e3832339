#pragma once

#include "journalfilter.h"
#include "journallocation.h"
#include "journalrecord.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>


// One connection to a journal (SQLite file or PostgreSQL database) and everything asked of it:
// storing a print once, the list with its filters and pages, count and sum, completion and receipt
// numbers. The schema carries its version; a journal file carries SQLite's application_id. A
// connection belongs to the thread that made it.
class JournalDatabase
{
public:
    // 2: receipts carry their state (issued or void), with the void's reason and time.
    static constexpr int SchemaVersion = 2;

    enum class Stored { NewReceipt, Reprint, AlreadyThere };

    // `seat` tells this seat's number claims from others' (host and user unless given).
    explicit JournalDatabase(JournalLocation location, QString seat = {});
    ~JournalDatabase();
    JournalDatabase(const JournalDatabase &) = delete;
    JournalDatabase &operator=(const JournalDatabase &) = delete;

    const JournalLocation &location() const { return m_location; }
    // The files an SQLite journal lives in (with its write-ahead log); none for PostgreSQL.
    QStringList files() const;

    // What the operator should know about a shared journal once it is open (no trigram index
    // allowed, a locale that cannot index Chinese); empty when all is well.
    QStringList notices() const { return m_notices; }

    // How long opening waits for a PostgreSQL server (seconds).
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }

    // Reading never writes: a journal file that does not exist reads as empty (and is not made),
    // and an existing file is opened read-only once its mark and tables show it a journal.
    // Writing makes a missing journal file as a new file, and writes into an existing one only
    // after the same check (an unmarked journal of an earlier version is marked then).
    enum class Access { Read, Write };

    // Opens for `access` (reopens a journal opened for reading when writing is asked) and makes or
    // checks the schema. Throws Error with the operator's message.
    void open(Access access = Access::Read);
    bool isOpen() const;
    void close();

    // Stores one print, exactly once by its id: a print of a receipt the journal already holds
    // (same fingerprint) becomes a reprint of that receipt. Opens when closed.
    Stored store(const JournalRecord &record);
    // Many at once in one transaction (importing, filling a journal for a test or a benchmark).
    void storeAll(const QList<JournalRecord> &records);
    // As storeAll, taking records from `next` until it returns false (large imports).
    void storeEach(const std::function<bool(JournalRecord *)> &next);

    // The newest first (by print time); `after` continues a list after the last record of the
    // page before, by the keys as stored (whatever form another program wrote them in), so each
    // page starts strictly after the one before. Only what a page shows is read.
    QList<JournalRecord> search(const JournalFilter &filter, int limit,
                                const JournalRecord *after = nullptr);
    // The receipts the filter lists in `order`, the whole list sorted by the journal (not only a
    // page): `limit` of them from the `offset`th on.
    QList<JournalRecord> searchSorted(const JournalFilter &filter, const JournalOrder &order,
                                      int limit, int offset);
    // The count and sum of the issued receipts the filter lists; void ones are left out.
    JournalSummary summary(const JournalFilter &filter);
    // Every record the filter lists, in list order, its lines read a page at a time; returns how
    // many. Costs one search however many pages (SQLite), and ends for certain: where it pages
    // (PostgreSQL), a page that does not move on past the one before ends it with an Error.
    qint64 forEach(const JournalFilter &filter, const std::function<void(const JournalRecord &)> &take);
    std::optional<JournalRecord> receipt(const QString &id);

    // Completion: names that start with `prefix` (at most `limit`), and what the latest receipt
    // with that name had.
    QStringList customers(const QString &prefix, int limit);
    std::optional<QString> addressOf(const QString &customer);
    QStringList items(const QString &prefix, int limit);
    // (unit, unit price) of the item's latest line.
    std::optional<std::pair<QString, QString>> itemDefaults(const QString &item);

    // The number to propose after `printed`: the next one that no receipt holds and no other seat
    // was proposed; it is claimed for this seat at once, so no two seats get the same one.
    // Empty when `printed` has no digits.
    QString proposeNumber(const QString &printed);
    // Voids (作废) the receipt with this id or number, keeping it in the journal with the reason.
    // Throws Error when there is no such receipt, it is void already, the number is held by more
    // than one receipt, or the reason is empty. Returns the receipt as now stored.
    JournalRecord voidReceipt(const QString &numberOrId, const QString &reason);

    // Whether a receipt other than the one with `fingerprint` holds `number`.
    bool numberHeldByOther(const QString &number, const QString &fingerprint);

private:
    bool isPostgres() const { return m_location.kind == JournalLocation::Kind::Postgres; }
    QSqlDatabase database() const;
    void ensureOpen(Access access = Access::Read);
    // Whether the journal has been made since the empty stand-in was opened for reading.
    bool journalAppeared();
    // Opens for reading; true when the server holds no journal yet and every read answers empty.
    bool serverStandIn();
    void openConnection(QSqlDatabase &db);
    void requireSqliteFile() const;
    void createFile();
    void createSchema();
    // The receipt columns a list reads: a journal of the first version has no states.
    QString receiptColumns() const;
    void createServerTextIndexes(QSqlQuery &query);
    // Brings a journal of an earlier version up to SchemaVersion, inside createSchema's transaction.
    void upgradeSchema(QSqlQuery &query);
    Stored storeInTransaction(QSqlQuery &query, const JournalRecord &record);
    [[noreturn]] void fail(const QString &what, const QSqlQuery &query) const;
    void exec(QSqlQuery &query, const QString &statement, const QVariantList &values = {});
    // The statement prepared once per connection, run with `values`.
    QSqlQuery &run(const QString &statement, const QVariantList &values);
    void begin(QSqlQuery &query);
    void commit(QSqlQuery &query);
    void rollback();
    // `byCharIndex`: a text of one or two characters is looked up in the character index.
    QString whereClause(const JournalFilter &filter, QVariantList *values, bool byCharIndex) const;
    void fillCharIndex();
    // Whether the character index answers `text` (trimmed and lower case) quicker than reading.
    bool shortTextByIndex(const QString &text);
    static JournalRecord recordAt(const QSqlQuery &query);
    QList<JournalRecord> readRecords(QSqlQuery &query);
    void readLines(QList<JournalRecord> &records);

    JournalLocation m_location;
    QString m_seat;
    QString m_name;
    int m_connectTimeout = 3;
    QHash<QString, QSqlQuery> m_prepared;
    bool m_writable = false;
    bool m_serverTrigrams = false;
    QStringList m_notices;
    bool m_textIndex = false;
    bool m_hasState = true; // the receipts carry their state (schema 2 on)
    bool m_charIndex = false;
    // Open on an empty stand-in: a journal file not made yet (an empty journal in memory
    // answers), or a server database without the journal's tables (nothing answers).
    bool m_standIn = false;
};

// journal: the journal of issued receipts, local or shared on PostgreSQL, with its outbox.
#pragma once

#include "journaldatabase.h"
#include "journallocation.h"
#include "journaloutbox.h"

#include <QString>

#include <memory>

// The journal as the print command and the tools use it. A local journal (journal.db) takes each
// print at once. A shared one never makes a print wait for the network: the print goes into the
// outbox and sync() sends what waits there.
class Journal
{
public:
    // The journal for `url` (empty: journal.db beside the receipt database file).
    static JournalLocation locationFor(const QString &url, const QString &databasePath);

    Journal(JournalLocation location, const QString &databasePath, QString seat = {});
    ~Journal();

    const JournalLocation &location() const { return m_database.location(); }
    // What an export must never overwrite: the journal's files, the outbox, the receipt database.
    QStringList files() const;
    bool isShared() const { return location().isShared(); }

    // Throws Error when the journal file is there but is no journal this program may write into
    // (reads it only): asked before a receipt is stored, so that nothing is stored for a receipt
    // that could not be journaled. A shared journal is not asked (the outbox takes the receipt).
    void verify();

    // Throws Error when the print could be kept neither in the journal nor in the outbox.
    void record(const JournalRecord &record);

    struct SyncResult
    {
        int sent = 0;
        int pending = 0;
        QString error; // empty when everything waiting was sent
        // Records in the outbox that wait for other journals (by name, empty: none named, when
        // this journal is local), untouched.
        QList<std::pair<QString, int>> elsewhere;
    };
    // Sends what waits in the outbox (nothing to do for a local journal). Never throws for an
    // unreachable server: the records wait for the next time.
    SyncResult sync();
    int pendingCount();

    // For reading: the list, completion, numbering. Opens on first use (throws Error).
    JournalDatabase &database() { return m_database; }
    JournalOutbox &outbox() { return m_outbox; }

private:
    JournalDatabase m_database;
    JournalOutbox m_outbox;
    QString m_databasePath;
};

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
    bool isShared() const { return location().isShared(); }

    // Throws Error when the print could be kept neither in the journal nor in the outbox.
    void record(const JournalRecord &record);

    struct SyncResult
    {
        int sent = 0;
        int pending = 0;
        QString error; // empty when everything waiting was sent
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
};

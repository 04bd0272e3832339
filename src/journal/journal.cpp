#include "journal.h"

#include "core/error.h"

JournalLocation Journal::locationFor(const QString &url, const QString &databasePath)
{
    return url.trimmed().isEmpty() ? JournalLocation::besideDatabase(databasePath) : JournalLocation::parse(url);
}

Journal::Journal(JournalLocation location, const QString &databasePath, QString seat)
    : m_database(std::move(location), std::move(seat))
    , m_outbox(JournalOutbox::pathBeside(databasePath))
{
}

Journal::~Journal() = default;

void Journal::record(const JournalRecord &record)
{
    if (isShared())
        m_outbox.add(record);
    else
        m_database.store(record);
}

Journal::SyncResult Journal::sync()
{
    SyncResult result;
    if (!isShared())
        return result;
    try {
        for (;;) {
            const QList<JournalRecord> batch = m_outbox.pending(100);
            if (batch.isEmpty())
                break;
            for (const JournalRecord &record : batch) {
                // Taken by the server first, then removed here: a crash in between sends it again,
                // and the server takes an id it has once only.
                m_database.store(record);
                m_outbox.remove(record.id);
                ++result.sent;
            }
        }
    } catch (const Error &error) {
        result.error = error.message();
        // A broken connection is opened afresh next time.
        m_database.close();
    }
    try {
        result.pending = m_outbox.count();
    } catch (const Error &error) {
        if (result.error.isEmpty())
            result.error = error.message();
    }
    return result;
}

int Journal::pendingCount()
{
    return isShared() ? m_outbox.count() : 0;
}

/*
 * Sends each print either straight into the JournalDatabase, when the journal is local, or into an
 * outbox file beside the receipt database, when it is shared. sync() then moves outbox records
 * into the shared database. Outbox entries carry the display name of the journal they are for, and
 * sync() reports, without touching them, those meant for other journals.
 */
#include "journal.h"

#include "core/error.h"

JournalLocation Journal::locationFor(const QString &url, const QString &databasePath)
{
    // A blank or whitespace-only url picks journal.db beside the database.
    return url.trimmed().isEmpty() ? JournalLocation::besideDatabase(databasePath) : JournalLocation::parse(url);
}

Journal::Journal(JournalLocation location, const QString &databasePath, QString seat)
    : m_database(std::move(location), std::move(seat))
    , m_outbox(JournalOutbox::pathBeside(databasePath))
    , m_databasePath(databasePath)
{
}

QStringList Journal::files() const
{
    return m_database.files() + QStringList{m_outbox.path(), m_databasePath};
}

Journal::~Journal() = default;

void Journal::verify()
{
    // Only a local journal is opened here, for reading.
    if (!isShared())
        m_database.open(JournalDatabase::Access::Read);
}

void Journal::record(const JournalRecord &record)
{
    // A shared print is queued under this journal's display name and not sent until sync().
    if (isShared())
        m_outbox.add(record, location().display());
    else
        m_database.store(record);
}

Journal::SyncResult Journal::sync()
{
    SyncResult result;
    // Records waiting for other journals stay for them, and are told.
    const auto tellOthers = [this, &result] {
        try {
            for (const auto &[journal, count] : m_outbox.waiting()) {
                // An entry is this journal's only when the journal is shared and the entry is
                // unnamed or named for it; for a local journal every entry is reported as
                // elsewhere.
                const bool forThis = isShared() && (journal.isEmpty() || journal == location().display());
                if (!forThis)
                    result.elsewhere.append({journal, count});
            }
        } catch (const Error &error) {
            // An earlier error is kept; this one is dropped.
            if (result.error.isEmpty())
                result.error = error.message();
        }
    };
    if (!isShared()) {
        tellOthers();
        return result;
    }
    try {
        for (;;) {
            // Batches of up to 100 are taken until none is left or an Error stops the loop.
            const QList<JournalRecord> batch = m_outbox.pending(100, location().display());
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
        // Sending stops at the first failure, and what is left shows in pending.
        result.error = error.message();
        // A broken connection is opened afresh next time.
        m_database.close();
    }
    try {
        result.pending = m_outbox.count(location().display());
    } catch (const Error &error) {
        if (result.error.isEmpty())
            result.error = error.message();
    }
    tellOthers();
    return result;
}

int Journal::pendingCount()
{
    // A local journal never queues, so it reports 0.
    return isShared() ? m_outbox.count(location().display()) : 0;
}

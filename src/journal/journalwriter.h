#pragma once

#include "journallocation.h"
#include "journalrecord.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class Journal;

// Writes issued receipts on a thread of its own, so that the disk's sync never holds up the window:
// into journal.db, or for a shared journal into its outbox (the syncer sends them on). The thread
// keeps its own connections (a connection belongs to the thread that made it). Writes are done in
// the order they are handed over; the writer's end waits for every one of them.
class JournalWriter : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        QString error; // empty when every record is durable in the journal or its outbox
        int pending = 0; // for a shared journal: how many wait in the outbox for it afterwards
    };

    JournalWriter(JournalLocation location, QString databasePath, QObject *parent = nullptr);
    // Waits for the writes handed over and not yet done.
    ~JournalWriter() override;

    const JournalLocation &location() const { return m_location; }

    // Hands the records over and returns at once; the future ends once they are durable (a local
    // journal takes them in one transaction: all or none) or could not be kept.
    QFuture<Outcome> write(const QList<JournalRecord> &records);

    // Waits for `future` in an event loop that goes on painting and running timers but takes no
    // input, so nothing can be started twice meanwhile. `slow` is called with true when the wait
    // lasts long enough to be seen (a busy cursor, a word in the status line), and with false when
    // it ends after that.
    static Outcome await(const QFuture<Outcome> &future, const std::function<void(bool)> &slow = {});

private:
    Outcome writeNow(const QList<JournalRecord> &records);

    JournalLocation m_location;
    QString m_databasePath;
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread: what the writes run on
    std::unique_ptr<Journal> m_journal; // made, used and ended on m_thread only
};

#pragma once

#include "journalrecord.h"

#include <QList>
#include <QString>

#include <utility>

// Prints waiting to be sent to a shared journal: a small SQLite file beside the receipt database,
// written at once (no network), emptied as the server takes them. A record leaves the outbox only
// after the server has it, and the server takes each id once, so every print arrives exactly once.
class JournalOutbox
{
public:
    explicit JournalOutbox(QString path);
    ~JournalOutbox();
    JournalOutbox(const JournalOutbox &) = delete;
    JournalOutbox &operator=(const JournalOutbox &) = delete;

    // journal-outbox.db in the folder of the receipt database file.
    static QString pathBeside(const QString &databasePath);

    QString path() const { return m_path; }

    // Each throws Error with the operator's message. `journal` names the journal a record waits
    // for (JournalLocation::display()); records put in by an older version name none and wait
    // for whichever shared journal is set.
    void add(const JournalRecord &record, const QString &journal = {});
    // How many wait for `journal` (with those naming none).
    int count(const QString &journal = {});
    // How many wait for each journal, by its name (empty: none named).
    QList<std::pair<QString, int>> waiting();
    // The oldest first, of those waiting for `journal` (with those naming none).
    QList<JournalRecord> pending(int limit, const QString &journal = {});
    void remove(const QUuid &id);

private:
    void open();
    QString m_path;
    QString m_name;
};

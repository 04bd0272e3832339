#pragma once

#include "journalrecord.h"

#include <QList>
#include <QString>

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

    // Each throws Error with the operator's message.
    void add(const JournalRecord &record);
    int count();
    // The oldest first.
    QList<JournalRecord> pending(int limit);
    void remove(const QUuid &id);

private:
    void open();
    QString m_path;
    QString m_name;
};

#pragma once

#include "journallocation.h"

#include <QObject>
#include <QThread>

// Sends a shared journal's outbox on a thread of its own, so that neither a print nor the window
// ever waits for the network: at start, whenever asked (after each print) and every minute.
class JournalSyncer : public QObject
{
    Q_OBJECT

public:
    JournalSyncer(const JournalLocation &location, const QString &databasePath, QObject *parent = nullptr);
    ~JournalSyncer() override;

    // Returns at once; synced() tells the outcome.
    void syncSoon();

Q_SIGNALS:
    // How many prints still wait, and why when the server could not take them.
    void synced(int pending, const QString &error);
    void requested();

private:
    QThread m_thread;
};

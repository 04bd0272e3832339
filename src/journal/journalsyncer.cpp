#include "journalsyncer.h"

#include "journal.h"

#include "core/error.h"

#include <QTimer>

#include <memory>

namespace {

// Lives on the syncer's thread: its connections to the outbox and the server are that thread's.
class SyncWorker : public QObject
{
public:
    SyncWorker(JournalLocation location, QString databasePath)
        : m_location(std::move(location))
        , m_databasePath(std::move(databasePath))
    {
    }

    template<typename Report>
    void sync(const Report &report)
    {
        try {
            if (!m_journal) {
                m_journal = std::make_unique<Journal>(m_location, m_databasePath);
                m_journal->database().setConnectTimeout(3);
            }
            const Journal::SyncResult result = m_journal->sync();
            report(result.pending, result.error);
        } catch (const Error &error) {
            report(-1, error.message());
        }
    }

private:
    JournalLocation m_location;
    QString m_databasePath;
    std::unique_ptr<Journal> m_journal;
};

} // namespace

JournalSyncer::JournalSyncer(const JournalLocation &location, const QString &databasePath, QObject *parent)
    : QObject(parent)
{
    auto *worker = new SyncWorker(location, databasePath);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    // Requests queue up on the worker's thread; a burst of them is one send each, which costs
    // nothing once the outbox is empty.
    connect(this, &JournalSyncer::requested, worker, [this, worker] {
        worker->sync([this](int pending, const QString &error) { Q_EMIT synced(pending, error); });
    }, Qt::QueuedConnection);
    m_thread.setObjectName(u"journal-sync"_qs);
    m_thread.start();

    auto *timer = new QTimer(this);
    timer->setInterval(60 * 1000);
    connect(timer, &QTimer::timeout, this, &JournalSyncer::syncSoon);
    timer->start();
    syncSoon();
}

JournalSyncer::~JournalSyncer()
{
    m_thread.quit();
    m_thread.wait();
}

void JournalSyncer::syncSoon()
{
    Q_EMIT requested();
}

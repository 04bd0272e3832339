#include "journalwriter.h"

#include "journal.h"

#include "core/error.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <exception>

namespace {

// A wait shorter than this passes unseen; a longer one is shown.
constexpr int SeenAfterMs = 150;

} // namespace

JournalWriter::JournalWriter(JournalLocation location, QString databasePath, QObject *parent)
    : QObject(parent)
    , m_location(std::move(location))
    , m_databasePath(std::move(databasePath))
{
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(u"journal-write"_qs);
    m_thread.start();
}

JournalWriter::~JournalWriter()
{
    // Queued behind every write handed over: the thread ends once they are all done, and its
    // connections end on the thread that made them.
    QMetaObject::invokeMethod(m_worker, [this] {
        m_journal.reset();
        m_thread.quit();
    }, Qt::QueuedConnection);
    m_thread.wait();
}

QFuture<JournalWriter::Outcome> JournalWriter::write(const QList<JournalRecord> &records)
{
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(m_worker, [this, promise, records] {
        promise->addResult(writeNow(records));
        promise->finish();
    }, Qt::QueuedConnection);
    return future;
}

JournalWriter::Outcome JournalWriter::writeNow(const QList<JournalRecord> &records)
{
    Outcome outcome;
    try {
        if (!m_journal)
            m_journal = std::make_unique<Journal>(m_location, m_databasePath);
        if (m_journal->isShared()) {
            // Into the outbox, each durable as it goes in; the syncer sends them on.
            for (const JournalRecord &record : records)
                m_journal->record(record);
            outcome.pending = m_journal->pendingCount();
        } else {
            m_journal->database().storeAll(records);
        }
    } catch (const Error &error) {
        outcome.error = error.message();
    } catch (const std::exception &error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    } catch (...) {
        outcome.error = u"未知的错误"_qs;
    }
    // A journal that failed is opened afresh for the next write (the operator may have mended it).
    if (!outcome.error.isEmpty() && m_journal)
        m_journal->database().close();
    return outcome;
}

JournalWriter::Outcome JournalWriter::await(const QFuture<Outcome> &future, const std::function<void(bool)> &slow)
{
    if (!future.isFinished()) {
        QFutureWatcher<Outcome> watcher;
        QEventLoop loop;
        QTimer seen;
        bool shown = false;
        seen.setSingleShot(true);
        QObject::connect(&seen, &QTimer::timeout, &loop, [&] {
            shown = true;
            if (slow)
                slow(true);
        });
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        seen.start(SeenAfterMs);
        // A future that ended meanwhile has its finished() queued: the loop takes it and returns.
        if (!future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (shown && slow)
            slow(false);
    }
    if (future.isCanceled() || future.resultCount() == 0)
        return {u"票据记录的写入没有完成（程序正在退出）"_qs, 0};
    return future.result();
}

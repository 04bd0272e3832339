// Reading any file as the journal (a journal.db made by another hand) never crashes, never hangs
// and never writes: list, count and sum, a search, completion and a receipt's lines either answer
// or refuse with a message, and the file stays byte for byte as it was.

#include "core/error.h"
#include "journal/journaldatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv); // the SQL driver is a plugin
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh folder each time: no WAL file of an earlier input lies beside the file.
    QDir(folder->path()).removeRecursively();
    QDir().mkpath(folder->path());
    const QString path = folder->filePath(QStringLiteral("journal.db"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(input);
    }
    {
        JournalLocation location;
        location.path = path;
        JournalDatabase journal(location, QStringLiteral("fuzz/seat"));
        const auto read = [&](const auto &work) {
            try {
                work();
            } catch (const Error &) {
                // refused with a message: fine
            }
        };
        read([&] { journal.open(); });
        if (journal.isOpen()) {
            JournalFilter all;
            // forEach ends for certain: a page that does not move on ends it with an Error.
            read([&] { journal.forEach(all, [](const JournalRecord &) {}); });
            read([&] { journal.summary(all); });
            JournalFilter search;
            search.text = QStringLiteral("张三");
            read([&] { journal.search(search, 50); });
            search.text = QStringLiteral("有限公司");
            read([&] { journal.summary(search); });
            read([&] { journal.customers(QStringLiteral("张"), 10); });
            read([&] { journal.items(QString(), 10); });
            read([&] {
                const QList<JournalRecord> first = journal.search(all, 1);
                if (!first.isEmpty())
                    journal.receipt(first.front().storedId);
            });
        }
    }
    if (bytesOf(path) != input)
        std::abort(); // reading never writes
    return 0;
}

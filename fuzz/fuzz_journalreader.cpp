// Reading any file as the journal (a journal.db made by another hand) never crashes, never hangs
// and never writes: list, count and sum, a search, completion and a receipt's lines either answer
// or refuse with a message, and the file stays byte for byte as it was.

#include "fuzzinputfile.h"

#include "core/error.h"
#include "journal/journaldatabase.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

FuzzInputFile *inputFile = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    inputFile = new FuzzInputFile(QStringLiteral("journal.db"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputFile->write(data, size);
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
    if (!inputFile->unchanged())
        std::abort(); // reading never writes
    return 0;
}

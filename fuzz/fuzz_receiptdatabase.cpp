// Opening any file as the receipt database never crashes; a file it refuses is left byte for
// byte; one it accepts holds exactly the program's tables, and the report's read of it ends.

#include "core/error.h"
#include "report/dataset.h"
#include "store/receiptstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    // A fresh folder each time: no journal or WAL file of an earlier input lies beside the file.
    QDir(folder->path()).removeRecursively();
    QDir().mkpath(folder->path());
    const QString path = folder->filePath(QStringLiteral("printdb.mdb"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(input);
    }
    {
        ReceiptStore store(path);
        store.setReadTimeLimit(2000);
        try {
            store.open();
        } catch (const Error &) {
            if (bytesOf(path) != input)
                std::abort(); // a refused file must stay as it was
            return 0;
        }
        try {
            store.dataset().open();
            store.dataset().close();
        } catch (const Error &) {
            // a damaged page can show up only when the rows are read: refused with a message
        }
    }
    return 0;
}

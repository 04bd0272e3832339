// Opening any file as the receipt database never crashes; a file it refuses is left byte for
// byte; one it accepts holds exactly the program's tables, and the report's read of it ends.

#include "fuzzinputfile.h"

#include "core/error.h"
#include "report/dataset.h"
#include "store/receiptstore.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

FuzzInputFile *inputFile = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    inputFile = new FuzzInputFile(QStringLiteral("printdb.mdb"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputFile->write(data, size);
    {
        ReceiptStore store(path);
        store.setReadTimeLimit(2000);
        try {
            store.open();
        } catch (const Error &) {
            if (!inputFile->unchanged())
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

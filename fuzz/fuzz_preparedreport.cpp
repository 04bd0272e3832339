// The prepared-report reader never crashes on any bytes, refuses what it cannot read with Error,
// and what it accepts saves and opens again with the same pages and items.

#include "core/error.h"
#include "report/preparedreport.h"
#include "report/preparedreportfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Items carry fonts, colours and images: they need the GUI side of Qt.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("input.pjp"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    report::PreparedReport prepared;
    try {
        prepared = PreparedReportFile::load(path);
    } catch (const Error &) {
        return 0; // refused with a message: fine
    }
    const QString again = folder->filePath(QStringLiteral("again.pjp"));
    report::PreparedReport reread;
    try {
        PreparedReportFile::save(prepared, again);
        reread = PreparedReportFile::load(again);
    } catch (const Error &) {
        std::abort(); // what we wrote ourselves must open again
    }
    if (reread.pages.size() != prepared.pages.size())
        std::abort();
    for (qsizetype i = 0; i < prepared.pages.size(); ++i) {
        if (reread.pages[i].items.size() != prepared.pages[i].items.size()
            || reread.pages[i].size != prepared.pages[i].size)
            std::abort();
    }
    return 0;
}

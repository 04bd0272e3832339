/*
 * Reads a batch file under a size cap and tells its kind by content: a ZIP signature means XLSX, a
 * leading brace means JSON lines, anything else is parsed as CSV. An Error from a reader is
 * rethrown with the file's native path in front, so the operator sees which file failed.
 */
#include "batch/batchfile.h"

#include "batch/csvreader.h"
#include "batch/xlsxreader.h"
#include "core/boundedread.h"
#include "core/error.h"

#include <QDir>
#include <QFile>

namespace {

// A list of a few thousand receipts is a few MB; a larger file is a mistake.
constexpr qint64 MaxFileSize = 512ll * 1024 * 1024;

} // namespace

BatchFile BatchFile::fromBytes(const QByteArray &bytes)
{
    BatchFile file;
    if (bytes.startsWith("PK\x03\x04")) {
        file.kind = Kind::Xlsx;
        file.table = XlsxReader::read(bytes);
        return file;
    }
    // Only the first 64 bytes are looked at, trimmed, with a UTF-8 byte order mark and the spaces
    // after it dropped; so "  {" and a BOM followed by "{" are both JSON lines.
    QByteArray start = bytes.left(64).trimmed();
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    if (start.startsWith('{')) {
        file.kind = Kind::JsonLines;
        file.bytes = bytes;
        return file;
    }
    file.kind = Kind::Csv;
    file.table = CsvReader::read(bytes);
    return file;
}

BatchFile BatchFile::read(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取批量文件 %1：%2").arg(shown, input.errorString()));
    const auto tooLarge = [&] {
        return Error(QStringLiteral("批量文件 %1 超过 %2 MB，不像是一份票据清单。").arg(shown).arg(MaxFileSize >> 20));
    };
    // Checking the reported size first refuses a huge file without reading any of it.
    if (input.size() > MaxFileSize)
        throw tooLarge();
    const QByteArray bytes = readBounded(input, MaxFileSize);
    if (bytes.size() > MaxFileSize) // grew since, or a device that tells no size
        throw tooLarge();
    try {
        return fromBytes(bytes);
    } catch (const Error &error) {
        throw Error(QStringLiteral("批量文件 %1：%2").arg(shown, error.message()));
    }
}

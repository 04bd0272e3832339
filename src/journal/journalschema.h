#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The journal's tables and indexes, and the test that tells a journal file from any other SQLite
// file before the program writes a byte into it.
namespace JournalSchema {

// SQLite's application_id of a journal file ("PQJ1"): a file without it is no journal, unless its
// tables are exactly those an earlier version of the program made (it is marked at its first write).
constexpr qint32 ApplicationId = 0x50514A31;

// The tables and indexes (CREATE ... IF NOT EXISTS), the text indexes of SQLite apart.
QStringList statements(bool postgres);
// SQLite's text indexes: FTS5 trigrams for three or more characters, single characters for fewer.
QString trigramIndexStatement();
QString characterIndexStatement();

enum class FileState {
    Journal,        // marked, and its tables are the journal's
    EarlierJournal, // unmarked, but its tables are exactly those an earlier version made
};

// Reads the mark and the tables of the open SQLite database `db` (nothing is written). Throws
// Error naming `display` when the file is no journal, its tables are not the journal's, or a
// version newer than `knownVersion` wrote it.
FileState inspect(const QSqlDatabase &db, const QString &display, int knownVersion);

} // namespace JournalSchema

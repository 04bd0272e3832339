#pragma once

#include "journalfilter.h"

#include <QString>
#include <QStringList>

class JournalDatabase;
struct JournalRecord;

// What the journal lists, as CSV for spreadsheets: UTF-8 with a byte order mark (so that they read
// the Chinese text right), one receipt per row, its items in one cell.
namespace JournalCsv {

QStringList columns();
QStringList row(const JournalRecord &record);
// One CSV line (CRLF at the end); fields quoted where needed, and a text that a spreadsheet would
// run as a formula (=, +, -, @ first) is kept as text.
QByteArray line(const QStringList &fields, const QList<bool> &isNumber = {});

// Every receipt the filter lists, newest first, read page by page, written through QSaveFile.
// The path is checked first (OutputPath): it is never the journal's own files nor one of
// `protectedFiles` (the receipt database, the outbox). Returns how many. Throws Error.
qint64 exportTo(JournalDatabase &journal, const JournalFilter &filter, const QString &path,
                const QStringList &protectedFiles = {});

} // namespace JournalCsv

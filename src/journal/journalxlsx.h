#pragma once

#include "journalfilter.h"

#include <QString>
#include <QStringList>

class JournalDatabase;

// What the journal lists, as an Excel workbook (through libxlsxwriter): one receipt per row under
// the CSV's captions plus its state, receipt numbers such as 000125 kept as text so their zeros
// stay, amounts as numbers shown with two decimals, so that a spreadsheet sums them right.
namespace JournalXlsx {

// Every receipt the filter lists, newest first; the file is replaced only once it is complete,
// and never when it is one of the journal's files or of protectedFiles. Returns how many. Throws
// Error.
qint64 exportTo(JournalDatabase &journal, const JournalFilter &filter, const QString &path,
                const QStringList &protectedFiles = {});

} // namespace JournalXlsx

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct JournalRecord;

// Receipts of the journal as one PDF, each laid out through the receipt template exactly as the
// print command prints it (one receipt per page).
namespace JournalPdf {

// Throws Error when the template cannot be read or the file cannot be written, or when the path
// is one of `protectedFiles`, the template or no file to replace (OutputPath); returns the number
// of pages.
int exportTo(const QList<JournalRecord> &records, const QString &templatePath, const QString &pdfPath,
             const QStringList &protectedFiles = {});

} // namespace JournalPdf

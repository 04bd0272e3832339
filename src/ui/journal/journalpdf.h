#pragma once

#include <QList>
#include <QString>

struct JournalRecord;

// Receipts of the journal as one PDF, each laid out through the receipt template exactly as the
// print command prints it (one receipt per page).
namespace JournalPdf {

// Throws Error when the template cannot be read or the file cannot be written; returns the
// number of pages.
int exportTo(const QList<JournalRecord> &records, const QString &templatePath, const QString &pdfPath);

} // namespace JournalPdf

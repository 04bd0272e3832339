#pragma once

#include <QString>
#include <QStringList>

namespace report {

struct PreparedReport;

// Writes prepared pages to files through the page painter. Both throw Error when a file cannot
// be written.
class ReportExport
{
public:
    // One PDF, each page sized as prepared, no extra margins, fonts embedded as subsets.
    static void toPdf(const PreparedReport &report, const QString &path);

    // One PNG per page at dpi: path for the first page, then path with -2, -3 ... before the
    // extension. Returns the files written.
    static QStringList toPng(const PreparedReport &report, const QString &path, int dpi = 150);

    // The file name of page index (0-based) for toPng.
    static QString pngPageFileName(const QString &path, int index);
};

} // namespace report

#pragma once

#include <QString>
#include <QStringList>

namespace report {

struct PreparedReport;

// Writes prepared pages to files through the page painter. Both throw Error when a file cannot
// be written, and check every output path first (OutputPath::check against `inputs`, the files
// the report was made from), so a refused path leaves every file as it was.
class ReportExport
{
public:
    // One page image may not be larger than this; beyond it toPng refuses before allocating.
    static constexpr int MaxPngSide = 32767;
    static constexpr qint64 MaxPngBytes = qint64(512) * 1024 * 1024;

    // One PDF, each page sized as prepared, no extra margins, fonts embedded as subsets.
    static void toPdf(const PreparedReport &report, const QString &path, const QStringList &inputs = {});

    // One PNG per page at dpi: path for the first page, then path with -2, -3 ... before the
    // extension. Numbered pages of an earlier, longer export beside them (PNG images only) are
    // removed, so the folder holds exactly this export's pages. Returns the files written.
    static QStringList toPng(const PreparedReport &report, const QString &path, int dpi = 150,
                             const QStringList &inputs = {});

    // The file name of page index (0-based) for toPng.
    static QString pngPageFileName(const QString &path, int index);
};

} // namespace report

/*
 * Loads and saves report templates through TemplateReader and TemplateWriter, keeping the report's
 * file name in step with the file on disk.
 */
#include "report/templatefile.h"

#include "report/report.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QFileInfo>

namespace report {

void loadTemplate(Report &report, const QString &path, QStringList *limitBreaches)
{
    report.clear(); // also forgets the file name
    // A missing path, or a path that is not a regular file, leaves the cleared report without
    // error.
    if (!QFileInfo(path).isFile())
        return;
    // Reading into a separate Report means a throw leaves the caller's report cleared rather than
    // half-loaded.
    Report loaded = TemplateReader::readFile(path, limitBreaches);
    loaded.setFileName(path);
    report = loaded;
}

void saveTemplate(Report &report, const QString &path)
{
    TemplateWriter::writeFile(report, path);
    // The name is set only after the write has returned, so a throwing write leaves the old name.
    report.setFileName(path);
}

} // namespace report

#pragma once

#include <QString>
#include <QStringList>

namespace report {

class Report;

// Load template: empties the report completely and forgets its file name, then, if the file at
// path exists, reads it and remembers path as the report's file name. A missing file leaves an
// empty report (no pages) and is not an error; an unreadable file throws TemplateError/Error
// (the report then stays empty). With limitBreaches given, objects beyond their limits are loaded
// as they are and described there (see TemplateReader).
void loadTemplate(Report &report, const QString &path, QStringList *limitBreaches = nullptr);

// Saves the report to path (atomically) and remembers path as its file name.
void saveTemplate(Report &report, const QString &path);

} // namespace report

#pragma once

#include <QString>

namespace report {

class Report;

// Load template: empties the report completely and forgets its file name, then, if the file at
// path exists, reads it and remembers path as the report's file name. A missing file leaves an
// empty report (no pages) and is not an error; an unreadable file throws TemplateError/Error
// (the report then stays empty).
void loadTemplate(Report &report, const QString &path);

// Saves the report to path (atomically) and remembers path as its file name.
void saveTemplate(Report &report, const QString &path);

} // namespace report

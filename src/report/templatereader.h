#pragma once

#include "report/report.h"

class QIODevice;

namespace report {

// Reads a template file (our XML vocabulary, see docs/template-format.md) into a Report. Throws
// TemplateError with line, column and element on anything it does not understand.
class TemplateReader
{
public:
    // fileName only names the source in error messages.
    static Report read(QIODevice &device, const QString &fileName = QString());
    static Report read(const QByteArray &data, const QString &fileName = QString());
    // Throws Error when the file cannot be opened.
    static Report readFile(const QString &path);
};

} // namespace report

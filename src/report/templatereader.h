#pragma once

#include "report/report.h"

#include <QStringList>

class QIODevice;

namespace report {

// Reads a template file (our XML vocabulary, see docs/template-format.md) into a Report. Throws
// TemplateError with line, column and element on anything it does not understand, and on an
// object beyond its limits (see ObjectLimits), which it names.
//
// With limitBreaches given, objects beyond their limits are read as they are and described there,
// one line per value, instead of refused: the designer opens such a file to mend it.
class TemplateReader
{
public:
    // fileName only names the source in error messages.
    static Report read(QIODevice &device, const QString &fileName = QString(),
                       QStringList *limitBreaches = nullptr);
    static Report read(const QByteArray &data, const QString &fileName = QString(),
                       QStringList *limitBreaches = nullptr);
    // Throws Error when the file cannot be opened.
    static Report readFile(const QString &path, QStringList *limitBreaches = nullptr);
};

} // namespace report

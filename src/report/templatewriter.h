#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace report {

class Report;

// Writes a Report as a template file. The output depends only on the report, so writing what was
// read gives the same bytes again.
class TemplateWriter
{
public:
    static constexpr int FormatVersion = 1;

    static QByteArray toByteArray(const Report &report);
    static void write(const Report &report, QIODevice &device);
    // Atomic: the old file stays whole unless the new one was written completely. Throws Error.
    static void writeFile(const Report &report, const QString &path);
};

} // namespace report

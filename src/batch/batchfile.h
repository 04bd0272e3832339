#pragma once

#include "batch/batchtable.h"

#include <QByteArray>
#include <QString>

// A batch file as it came: JSON lines (one receipt a line), a CSV or an XLSX table. The kind is
// told by the content (a ZIP header, a first character "{"), the name's ending breaking no tie.
struct BatchFile
{
    enum class Kind { JsonLines, Csv, Xlsx };

    Kind kind = Kind::Csv;
    QByteArray bytes; // JSON lines as read
    BatchTable table; // CSV and XLSX

    // Throws Error naming the file when it cannot be read or is none of the three.
    static BatchFile read(const QString &path);
    static BatchFile fromBytes(const QByteArray &bytes);
};

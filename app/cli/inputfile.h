#pragma once

#include <QString>

// The files a command reads (template, database, scan) are read, never created: each must be a
// readable regular file. Throws Error naming the path and the option that gave it.
void requireInputFile(const QString &path, const QString &option, const QString &what);

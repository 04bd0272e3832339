#pragma once

#include "core/error.h"

class QSqlError;

// Turns a database failure into the operator's message: what went wrong with which file, what to
// do about it, and the database's own message.
namespace StoreError {

enum class Action { Open, Write, Read };

Error fromSql(const QString &databasePath, Action action, const QSqlError &error, int busyTimeoutMs);

// The file exists but is no SQLite database (checked before SQLite may touch it).
Error notADatabase(const QString &databasePath);

// The path names a folder, or the file cannot be read.
Error notAFile(const QString &databasePath);
Error unreadable(const QString &databasePath);

} // namespace StoreError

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

// The path names a FIFO, a device or a socket; an empty path names nothing.
Error notARegularFile(const QString &databasePath);
Error noPath();

// The database's tables are not exactly fp and xm as the program makes them; `problem` says how.
Error wrongSchema(const QString &databasePath, const QString &problem);

// The file was deleted or replaced while a replace ran: before the commit (rolled back, nothing
// written anywhere) or right at it (the receipt went into the file that was moved away).
Error replacedDuringWrite(const QString &databasePath);
Error replacedAtCommit(const QString &databasePath);

} // namespace StoreError

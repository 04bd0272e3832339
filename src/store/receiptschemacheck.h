#pragma once

#include <QString>

class QSqlDatabase;

// What an existing receipt database must look like before the program reads or writes it: the
// tables fp and xm and no other (SQLite's own aside), each with exactly the columns and types the
// program creates, plain tables, and no view or trigger anywhere. A trigger could rewrite a stored
// amount behind the program's back, a view named like a table could make a read endless, and an
// unexpected column type changes what is stored.
namespace ReceiptSchemaCheck {

// Empty when the schema is ours, else what is wrong, in the operator's words. Throws Error when
// the schema cannot be read at all (a damaged file, another program's lock).
QString problem(const QSqlDatabase &db, const QString &databasePath, int busyTimeoutMs);

// Throws Error (StoreError::wrongSchema) when problem() finds one.
void verify(const QSqlDatabase &db, const QString &databasePath, int busyTimeoutMs);

} // namespace ReceiptSchemaCheck

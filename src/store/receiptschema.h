#pragma once

#include <QStringList>

// The two tables of printdb.mdb: their column lists and the statements that create them in a new
// database file.
namespace ReceiptSchema {

// Columns of fp (receipt header) and xm (item lines) in table order.
QStringList headerColumns();
QStringList itemColumns();

// CREATE TABLE statements for both tables, run once when the database file is new.
QStringList createStatements();

} // namespace ReceiptSchema

// store: the receipt database printdb.mdb that the template reads (SQLite).
#pragma once

#include "core/receiptheader.h"

#include <QString>

#include <functional>
#include <memory>

class ItemGrid;
class QSqlQuery;
namespace report { class Dataset; }

// The receipt database printdb.mdb: it holds only the current receipt (one fp row, its xm rows).
// The print command replaces that receipt; the report reads it back through dataset().
class ReceiptStore
{
public:
    // Does not touch the file; open() does.
    explicit ReceiptStore(QString databasePath);
    ~ReceiptStore();
    ReceiptStore(const ReceiptStore &) = delete;
    ReceiptStore &operator=(const ReceiptStore &) = delete;

    QString databasePath() const;

    // How long a statement waits for another program's lock on the file before it fails
    // (3 seconds unless set); takes effect at the next open.
    void setBusyTimeout(int milliseconds);

    // Opens the connection, creating the file with both tables when it is missing. Throws Error
    // with a clear message when the file is not a usable database (which is never overwritten).
    void open();
    bool isOpen() const;

    // Deletes both tables' rows and writes the receipt (SaveInvoice) in one transaction: on any
    // failure nothing changes and Error carries the database's message. Reopens when closed or
    // when the file was replaced since the last statement, but never in the middle: a file
    // deleted or replaced during the replace fails it, and neither file changes.
    void replaceReceipt(const ReceiptHeader &header, const ItemGrid &grid);

    // Reads the stored receipt back into header and grid (items from row 1 on, at most the grid's
    // eight), for the journal of a receipt printed from the command line. The date is read in the
    // user's short date form it was stored in. Throws Error when there is no receipt.
    void readReceipt(ReceiptHeader *header, ItemGrid *grid);

    // How long the report's read of the receipt may take before it stops with an error.
    void setReadTimeLimit(int milliseconds);

    // Runs hook with each statement's text before the statement runs (see StoreConnection).
    void setStatementHook(std::function<void(const QString &statement)> hook);

    // The report dataset frxDBDataset1 over "select a.*,b.* from xm as a,fp as b" on this
    // connection: 17 fields, opened by the report when a run uses it.
    report::Dataset &dataset();

private:
    // Step 3 of the replace: the header row, then one row per item line whose item is not blank.
    void SaveInvoice(QSqlQuery &statement, const ReceiptHeader &header, const ItemGrid &grid);

    struct Private;
    std::unique_ptr<Private> d;
};

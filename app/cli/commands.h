#pragma once

#include <QStringList>

class ItemGrid;
class ReceiptStore;
struct ReceiptHeader;

// One function per subcommand of piaoju-cli; each gets the arguments after its name and returns
// the process exit code.
int runCapitalsCommand(const QStringList &arguments);
int runStoreCommand(const QStringList &arguments);
int runRenderCommand(const QStringList &arguments);

// The store command's work: one receipt as JSON replaces the receipt in store (whose file is
// created when missing). Throws Error, storing nothing, for bad input or a failing store.
// Keeps an issued receipt in the journal (journalUrl, else journal.db beside databasePath),
// before it is printed or written out. A failure is written to standard error and gives false:
// the caller then hands nothing over.
bool journalReceipt(const ReceiptHeader &header, const ItemGrid &grid, const QString &journalUrl,
                    const QString &databasePath);
void storeReceiptJson(const QByteArray &json, ReceiptStore &store, ReceiptHeader &header, ItemGrid &grid);
int runBackgroundCommand(const QStringList &arguments);
int runPrintCommand(const QStringList &arguments);
int runJournalCommand(const QStringList &arguments);
int runBatchCommand(const QStringList &arguments);

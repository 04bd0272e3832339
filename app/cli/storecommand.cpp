#include "commands.h"
#include "commandline.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "core/receiptjson.h"
#include "journal/journal.h"
#include "store/receiptstore.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTextStream>

#include <cstdio>

// store DB: one receipt as JSON on standard input replaces the receipt stored in database file DB,
// through the same steps as the print command (grid, line rule, capitals, replace).

void storeReceiptJson(const QByteArray &json, ReceiptStore &store, ReceiptHeader &header, ItemGrid &grid)
{
    ReceiptJson::read(json, header, grid);
    store.replaceReceipt(header, grid);
}

bool journalReceipt(const ReceiptHeader &header, const ItemGrid &grid, const QString &journalUrl,
                    const QString &databasePath)
{
    QTextStream err(stderr);
    try {
        Journal journal(Journal::locationFor(journalUrl, databasePath), databasePath);
        journal.record(JournalRecord::fromReceipt(header, grid));
        const Journal::SyncResult sent = journal.sync();
        if (sent.pending > 0)
            err << "warning: " << sent.pending << " 张票据等待发送到票据记录 " << journal.location().display()
                << "：" << sent.error << '\n';
        return true;
    } catch (const Error &error) {
        err << "error: 票据未能记入票据记录：" << error.message() << '\n';
        return false;
    }
}

int runStoreCommand(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("store"), QStringLiteral("DB < receipt.json"),
                        QStringLiteral("  reads one receipt as JSON from standard input and stores it in database\n"
                                       "  file DB (created when missing), replacing the receipt stored there.\n"
                                       "  Storing issues nothing: the receipt goes into the journal when it is\n"
                                       "  printed or written out\n"));
    command.addPositionalArgument(QStringLiteral("DB"), QStringLiteral("The receipt database to store in."));
    // Named only to be refused with the reason: storing keeps no journal.
    QCommandLineOption journal(QStringLiteral("journal"), QString());
    journal.setFlags(QCommandLineOption::HiddenFromHelp);
    command.addOption(journal);
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    QTextStream err(stderr);
    if (command.isSet(QStringLiteral("journal"))) {
        // Storing issues nothing: only a receipt that is printed or written out goes into the
        // journal, so store has no journal to name.
        err << "error: store 只把票据存入数据库 DB，不记入票据记录（票据打印或导出时才记入），"
               "所以不接受 --journal。\n";
        return 2;
    }
    const QStringList positional = command.positionalArguments();
    if (positional.size() != 1)
        return command.usageError();
    const QString databasePath = positional.front();
    try {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            throw Error(u"无法读取标准输入。"_qs);
        ReceiptHeader header;
        ItemGrid grid;
        ReceiptStore store(databasePath);
        storeReceiptJson(input.readAll(), store, header, grid);
    } catch (const Error &error) {
        // The store's own messages name the file; the input's say where in the receipt.
        const QString path = QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath());
        QString message = error.message();
        if (!message.contains(path))
            message = u"没有存入 %1：%2"_qs.arg(path, message);
        err << "error: " << message << '\n';
        return 1;
    }
    return 0;
}

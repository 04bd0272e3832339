/*
 * Parses the journal command's options into filters and file names, opens the journal, and runs
 * one of the four actions against its database. Listing streams each matching record through a
 * callback, then prints database notices and a closing summary. Export writes either XLSX or CSV,
 * never both. Void and sync change or send journal state. Every Error thrown on the way, including
 * a bad date or amount while the options are read, ends as a message on standard error and exit
 * code 1.
 */
#include "commands.h"
#include "commandline.h"

#include "core/error.h"
#include "journal/journal.h"
#include "journal/journalcsv.h"
#include "journal/journalxlsx.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

// journal list|export|sync: the receipt journal from the command line. The journal is --journal URL,
// else the program's journal/url setting, else journal.db beside the receipt database (--db, else
// the program's own).

namespace {

// Everything read from the command line, gathered once by read before any action runs.
struct Options
{
    QString journalUrl;
    QString databasePath;
    QString csvPath;
    QString xlsxPath;
    QString reason;
    // The positional arguments after ACTION; only void may have one.
    QStringList positional;
    // from, to, minTotal and maxTotal are set only when their option is given; text is always set,
    // so it is empty without --search.
    JournalFilter filter;
    bool json = false;
};

// Takes only the yyyy-MM-dd form, and the date must exist: "2024-02-30" and "2024-2-3" both give
// an invalid QDate and throw.
QDate parseDate(const QString &option, const QString &text)
{
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_qs);
    if (!date.isValid())
        throw Error(u"%1 的值“%2”不是 yyyy-MM-dd 格式的有效日期。"_qs.arg(option, text));
    return date;
}

double parseAmount(const QString &option, const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw Error(u"%1 的值“%2”不是金额。"_qs.arg(option, text));
    return value;
}

// The filters and the files named on the command line; throws Error for a date or an amount that
// is none.
Options read(const CommandLine &command)
{
    Options options;
    options.journalUrl = command.journalUrl();
    options.databasePath = command.databasePath();
    options.reason = command.value(u"reason"_qs);
    options.xlsxPath = command.value(u"xlsx"_qs);
    options.csvPath = command.value(u"csv"_qs);
    options.json = command.isSet(u"json"_qs);
    // mid(1) drops ACTION itself, so "void 1024" leaves ["1024"].
    options.positional = command.positionalArguments().mid(1);
    if (command.isSet(u"from"_qs))
        options.filter.from = parseDate(u"--from"_qs, command.value(u"from"_qs));
    if (command.isSet(u"to"_qs))
        options.filter.to = parseDate(u"--to"_qs, command.value(u"to"_qs));
    options.filter.text = command.value(u"search"_qs);
    if (command.isSet(u"min"_qs))
        options.filter.minTotal = parseAmount(u"--min"_qs, command.value(u"min"_qs));
    if (command.isSet(u"max"_qs))
        options.filter.maxTotal = parseAmount(u"--max"_qs, command.value(u"max"_qs));
    return options;
}

// 已开具, or 已作废 with its reason.
QString stateText(const JournalRecord &record)
{
    // The reason is added in full-width parentheses only for a void record; any other record shows
    // its own state text alone.
    return record.isVoid() ? record.stateText() + u"（"_qs + record.voidReason + u"）"_qs : record.stateText();
}

} // namespace

int runJournalCommand(const QStringList &arguments)
{
    CommandLine command(
        u"journal"_qs,
        u"list [--journal URL] [--db DB] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
        "     [--search TEXT] [--min AMOUNT] [--max AMOUNT] [--json]\n"
        "export --csv FILE | --xlsx FILE [the same filters]\n"
        "sync [--journal URL] [--db DB]\n"
        "void NUMBER|ID --reason TEXT [--journal URL] [--db DB]"_qs,
        u"  the journal of issued receipts. list shows each receipt's state (已开具, 已作废);\n"
        "  its closing line counts and sums the issued receipts that are not void. export\n"
        "  writes the listed receipts to a CSV or XLSX file; sync sends the receipts that\n"
        "  wait for the shared journal; void marks a receipt void, with the reason\n"_qs);
    command.addPositionalArgument(u"ACTION"_qs, u"list, export, sync or void."_qs);
    command.addJournalOption();
    command.addDatabaseOption();
    command.addOption(QCommandLineOption(u"from"_qs, u"Receipts dated on or after this day."_qs, u"YYYY-MM-DD"_qs));
    command.addOption(QCommandLineOption(u"to"_qs, u"Receipts dated on or before this day."_qs, u"YYYY-MM-DD"_qs));
    command.addOption(QCommandLineOption(u"search"_qs, u"Receipts whose texts hold TEXT."_qs, u"TEXT"_qs));
    command.addOption(QCommandLineOption(u"min"_qs, u"Receipts of at least this total."_qs, u"AMOUNT"_qs));
    command.addOption(QCommandLineOption(u"max"_qs, u"Receipts of at most this total."_qs, u"AMOUNT"_qs));
    command.addOption(QCommandLineOption(u"json"_qs, u"list: one JSON object a receipt, no closing line."_qs));
    command.addOption(QCommandLineOption(u"csv"_qs, u"export: the CSV file to write."_qs, u"FILE"_qs));
    command.addOption(QCommandLineOption(u"xlsx"_qs, u"export: the XLSX file to write."_qs, u"FILE"_qs));
    command.addOption(QCommandLineOption(u"reason"_qs, u"void: why the receipt is void."_qs, u"TEXT"_qs));
    // A set value means parsing has already finished the command, with help or an error, and that
    // value is the exit code.
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Without ACTION there is nothing to run.
    if (command.positionalArguments().isEmpty())
        return command.usageError();
    const QString action = command.positionalArguments().front();
    try {
        const Options options = read(command);
        // Only void names a receipt.
        if (action == u"void"_qs ? options.positional.size() != 1 : !options.positional.isEmpty())
            return command.usageError();
        // The journal is opened before any action is chosen, with the database path passed beside
        // its location.
        Journal journal(Journal::locationFor(options.journalUrl, options.databasePath), options.databasePath);

        if (action == u"list"_qs) {
            // Each record matching the filter is written as it arrives, either as one compact JSON
            // line or as a tab-separated row: date, number, customer, total, state, local print
            // time, stored id.
            journal.database().forEach(options.filter, [&](const JournalRecord &record) {
                if (options.json) {
                    out << QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact)) << '\n';
                    return;
                }
                out << record.header.invoiceDate.toString(u"yyyy-MM-dd"_qs) << '\t' << record.header.number << '\t'
                    << record.header.customer << '\t' << record.total << '\t' << stateText(record) << '\t'
                    << record.printedAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs) << '\t'
                    << record.storedId << '\n';
            });
            // Notices go to standard error, so they never mix with the rows or JSON lines on
            // standard output.
            for (const QString &notice : journal.database().notices())
                err << "注意：" << notice << '\n';
            // With --json the output stays one object per line, with no summary line; otherwise
            // the summary is asked with the same filter, and its sum is printed with two decimals,
            // so 1234.5 shows as 1234.50.
            if (!options.json) {
                const JournalSummary summary = journal.database().summary(options.filter);
                out << "共 " << summary.count << " 张，合计 " << QString::number(summary.sum, 'f', 2) << '\n';
            }
            return 0;
        }
        // --xlsx is looked at first; --xlsx together with --csv is refused, and export with
        // neither is refused below.
        if (action == u"export"_qs && !options.xlsxPath.isEmpty()) {
            if (!options.csvPath.isEmpty())
                return command.usageError();
            const qint64 count = JournalXlsx::exportTo(journal.database(), options.filter, options.xlsxPath,
                                                           journal.files());
            // The count of exported receipts goes to standard error.
            err << "已导出 " << count << " 张票据到 " << options.xlsxPath << '\n';
            return 0;
        }
        if (action == u"export"_qs) {
            if (options.csvPath.isEmpty())
                return command.usageError();
            const qint64 count = JournalCsv::exportTo(journal.database(), options.filter, options.csvPath,
                                                            journal.files());
            err << "已导出 " << count << " 张票据到 " << options.csvPath << '\n';
            return 0;
        }
        if (action == u"void"_qs) {
            // A reason of spaces only is refused with exit 2 before the journal is touched; the
            // untrimmed text is what gets stored.
            if (options.reason.trimmed().isEmpty()) {
                err << "error: 作废票据须用 --reason 写明原因。\n";
                return 2;
            }
            // A void changes the journal itself: a shared one must be reachable.
            const JournalRecord record = journal.database().voidReceipt(options.positional.front(), options.reason);
            out << "已作废票据 " << record.header.number << "（" << record.header.customer << "，"
                << record.total << "），原因：" << record.voidReason << '\n';
            return 0;
        }
        // The counts are printed even when sending failed, and the exit code is 1 only after they
        // are shown.
        if (action == u"sync"_qs) {
            const Journal::SyncResult result = journal.sync();
            out << "已发送 " << result.sent << " 张，等待发送 " << result.pending << " 张\n";
            // Receipts waiting for another shared journal are reported by target and count; an
            // empty target is shown as an unnamed shared journal.
            for (const auto &[target, count] : result.elsewhere) {
                out << "另有 " << count << " 张等待发送到 "
                    << (target.isEmpty() ? u"共享票据记录（未注明是哪一个）"_qs : target)
                    << "，不在当前的票据记录 " << journal.location().display() << " 中；请用 --journal 指定它来发送\n";
            }
            if (!result.error.isEmpty()) {
                err << "error: " << result.error << '\n';
                return 1;
            }
            return 0;
        }
        // Any other action name is a usage error, reached only after the options were read and the
        // journal opened.
        return command.usageError();
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    }
}

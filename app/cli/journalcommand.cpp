#include "commands.h"

#include "core/datafiles.h"
#include "core/error.h"
#include "journal/journal.h"
#include "journal/journalcsv.h"
#include "journal/journalsettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

// journal list|export|sync: the receipt journal from the command line. The journal is --journal URL,
// else the program's journal/url setting, else journal.db beside the receipt database (--db, else
// the program's own).

namespace {

int usage(QTextStream &err)
{
    err << "usage: piaoju-cli journal list [--journal URL] [--db DB] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
           "                               [--search TEXT] [--min AMOUNT] [--max AMOUNT] [--json]\n"
           "       piaoju-cli journal export --csv FILE [the same filters]\n"
           "       piaoju-cli journal sync [--journal URL] [--db DB]\n";
    return 2;
}

struct Options
{
    QString journalUrl;
    QString databasePath;
    QString csvPath;
    JournalFilter filter;
    bool json = false;
};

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

// Returns false on an unknown option or a missing value.
bool parse(const QStringList &arguments, Options *options)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (option == u"--json"_qs) {
            options->json = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return false;
        const QString value = arguments[++i];
        if (option == u"--journal"_qs)
            options->journalUrl = value;
        else if (option == u"--db"_qs)
            options->databasePath = value;
        else if (option == u"--csv"_qs)
            options->csvPath = value;
        else if (option == u"--from"_qs)
            options->filter.from = parseDate(option, value);
        else if (option == u"--to"_qs)
            options->filter.to = parseDate(option, value);
        else if (option == u"--search"_qs)
            options->filter.text = value;
        else if (option == u"--min"_qs)
            options->filter.minTotal = parseAmount(option, value);
        else if (option == u"--max"_qs)
            options->filter.maxTotal = parseAmount(option, value);
        else
            return false;
    }
    return true;
}

} // namespace

int runJournalCommand(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.isEmpty())
        return usage(err);
    const QString action = arguments.front();
    try {
        Options options;
        if (!parse(arguments.mid(1), &options))
            return usage(err);
        if (options.databasePath.isEmpty())
            options.databasePath = DataFiles::databasePath();
        const QString url = options.journalUrl.isEmpty() ? JournalSettings::url() : options.journalUrl;
        Journal journal(Journal::locationFor(url, options.databasePath), options.databasePath);

        if (action == u"list"_qs) {
            journal.database().forEach(options.filter, [&](const JournalRecord &record) {
                if (options.json) {
                    out << QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact)) << '\n';
                    return;
                }
                out << record.header.invoiceDate.toString(u"yyyy-MM-dd"_qs) << '\t' << record.header.number << '\t'
                    << record.header.customer << '\t' << record.total << '\t'
                    << record.printedAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs) << '\t'
                    << record.storedId << '\n';
            });
            for (const QString &notice : journal.database().notices())
                err << "注意：" << notice << '\n';
            if (!options.json) {
                const JournalSummary summary = journal.database().summary(options.filter);
                out << "共 " << summary.count << " 张，合计 " << QString::number(summary.sum, 'f', 2) << '\n';
            }
            return 0;
        }
        if (action == u"export"_qs) {
            if (options.csvPath.isEmpty())
                return usage(err);
            const qint64 count = JournalCsv::exportTo(journal.database(), options.filter, options.csvPath,
                                                            journal.files());
            err << "已导出 " << count << " 张票据到 " << options.csvPath << '\n';
            return 0;
        }
        if (action == u"sync"_qs) {
            const Journal::SyncResult result = journal.sync();
            out << "已发送 " << result.sent << " 张，等待发送 " << result.pending << " 张\n";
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
        return usage(err);
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    }
}

#pragma once

#include <QCommandLineParser>
#include <QString>

#include <optional>

// One command's command line: its options and arguments in a QCommandLineParser, its help made
// from them, and the options several commands share (--db, --template, --journal, --printer),
// each added by one call so that it is spelled, described and defaulted alike in every command.
class CommandLine
{
public:
    // synopsis: the command's arguments as its usage line shows them; description: what the
    // command does, one paragraph or more, for its help.
    CommandLine(const QString &command, const QString &synopsis, const QString &description);

    void addOption(const QCommandLineOption &option);
    void addPositionalArgument(const QString &name, const QString &description);

    // --db D: the receipt database; without it, the program's own printdb.mdb.
    void addDatabaseOption();
    // --template T: the report template; without it, the program's own printpf.fr3.
    void addTemplateOption();
    // --journal URL: where issued receipts are kept; without it, the journal the program uses.
    void addJournalOption();
    // --printer NAME: the printer; `fallback` says which one is used without it.
    void addPrinterOption(const QString &fallback);

    // Reads the arguments after the command's name. Returns the exit code when the command has
    // nothing more to do: 0 after --help (the help on standard output), 2 after a usage error
    // (the error and the help on standard error).
    std::optional<int> parse(const QStringList &arguments);
    // A usage error found once the arguments are read: the message, if any, and the help on
    // standard error. Returns the exit code 2.
    int usageError(const QString &message = {}) const;

    bool isSet(const QString &name) const;
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;
    QStringList positionalArguments() const;

    // The files and targets of the shared options: what was given, else the program's own.
    // The program's data folder is looked up (and made, on first use) only when needed.
    QString databasePath() const;
    QString templatePath() const;
    QString journalUrl() const;
    QString printerName() const;

    QString helpText() const;

private:
    QString m_command;
    QString m_synopsis;
    QString m_description;
    QCommandLineParser m_parser;
};

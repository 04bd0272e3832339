/*
 * Builds each command's command line on QCommandLineParser. The options shared by several commands
 * are registered by name constants, which the getters then use to read them back. helpText joins
 * the synopsis, the description and the parser's own option list; parse prints it for --help and
 * usageError prints it on failure.
 */
#include "commandline.h"

#include "core/datafiles.h"
#include "journal/journalsettings.h"

#include <QTextStream>

#include <cstdio>

namespace {

// Each name is used both to register its option and to read it back, so the two cannot drift
// apart.
const QString DatabaseOption = QStringLiteral("db");
const QString TemplateOption = QStringLiteral("template");
const QString JournalOption = QStringLiteral("journal");
const QString PrinterOption = QStringLiteral("printer");
const QString HelpOption = QStringLiteral("help");

// Where the program keeps its files, as the help states it.
const QString DataFolder = QStringLiteral(
    "the program's data folder: its own folder when it may write there, else "
    "$XDG_DATA_HOME/piaoju, ~/.local/share/piaoju");

} // namespace

// Every command gets -h/--help, registered here before any option of its own.
CommandLine::CommandLine(const QString &command, const QString &synopsis, const QString &description)
    : m_command(command)
    , m_synopsis(synopsis)
    , m_description(description)
{
    m_parser.addOption(
        QCommandLineOption(QStringList{QStringLiteral("h"), HelpOption}, QStringLiteral("Shows this help.")));
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
}

void CommandLine::addPositionalArgument(const QString &name, const QString &description)
{
    m_parser.addPositionalArgument(name, description);
}

void CommandLine::addDatabaseOption()
{
    m_parser.addOption(QCommandLineOption(
        DatabaseOption,
        QStringLiteral("The receipt database (default: printdb.mdb in %1).").arg(DataFolder),
        QStringLiteral("D")));
}

void CommandLine::addTemplateOption()
{
    m_parser.addOption(QCommandLineOption(
        TemplateOption,
        QStringLiteral("The report template (default: printpf.fr3 in the program's data folder, "
                       "the template the program prints with and the designer edits)."),
        QStringLiteral("T")));
}

void CommandLine::addJournalOption()
{
    m_parser.addOption(QCommandLineOption(
        JournalOption,
        QStringLiteral("The journal of issued receipts: a file, or a postgresql:// URL of the shared "
                       "journal (default: the journal/url setting of the program, else journal.db "
                       "beside the database)."),
        QStringLiteral("URL")));
}

void CommandLine::addPrinterOption(const QString &fallback)
{
    m_parser.addOption(QCommandLineOption(
        PrinterOption, QStringLiteral("The printer (default: %1).").arg(fallback), QStringLiteral("NAME")));
}

std::optional<int> CommandLine::parse(const QStringList &arguments)
{
    // The parser takes the program's name first.
    if (!m_parser.parse(QStringList{QStringLiteral("piaoju-cli")} + arguments))
        return usageError(m_parser.errorText());
    // Help is checked only after a successful parse, so "-h --bogus" gives the usage error, not
    // the help.
    if (m_parser.isSet(HelpOption)) {
        QTextStream(stdout) << helpText();
        return 0;
    }
    return std::nullopt;
}

int CommandLine::usageError(const QString &message) const
{
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << "error: " << message << '\n';
    err << helpText();
    // Exit code 2 marks a usage error, apart from 1, which the commands use for failures during a
    // run.
    return 2;
}

bool CommandLine::isSet(const QString &name) const
{
    return m_parser.isSet(name);
}

QString CommandLine::value(const QString &name) const
{
    return m_parser.value(name);
}

QStringList CommandLine::values(const QString &name) const
{
    return m_parser.values(name);
}

QStringList CommandLine::positionalArguments() const
{
    return m_parser.positionalArguments();
}

QString CommandLine::databasePath() const
{
    const QString given = m_parser.value(DatabaseOption);
    // An empty value, whether the option is absent or given as "--db ''", falls back to the
    // program's own database.
    return given.isEmpty() ? DataFiles::databasePath() : given;
}

QString CommandLine::templatePath() const
{
    const QString given = m_parser.value(TemplateOption);
    return given.isEmpty() ? DataFiles::templatePath() : given;
}

QString CommandLine::journalUrl() const
{
    // Without --journal, the journal the program itself writes to on this seat, so that a
    // receipt issued from here lands where the seat's other receipts are.
    const QString given = m_parser.value(JournalOption);
    return given.isEmpty() ? JournalSettings::url() : given;
}

QString CommandLine::printerName() const
{
    return m_parser.value(PrinterOption);
}

QString CommandLine::helpText() const
{
    // The usage line, its continuation lines under the first argument.
    const QString lead = QStringLiteral("usage: piaoju-cli %1 ").arg(m_command);
    QString text = lead;
    const QStringList synopsis = m_synopsis.split(u'\n');
    for (qsizetype i = 0; i < synopsis.size(); ++i)
        text += (i == 0 ? QString() : QString(lead.size(), u' ')) + synopsis[i] + u'\n';
    text += m_description;
    if (!m_description.endsWith(u'\n'))
        text += u'\n';
    // The parser's own list of options and arguments, after its usage line (its description is
    // left empty, so a blank line follows that line).
    const QString parsers = m_parser.helpText();
    // The parser's help starts with its own usage line; cutting at the first blank line drops that
    // line. mid(lists + 1) keeps one newline, which leaves a blank line before the option list.
    // Without a blank line, no list is appended.
    const qsizetype lists = parsers.indexOf(QStringLiteral("\n\n"));
    if (lists >= 0)
        text += parsers.mid(lists + 1);
    return text;
}

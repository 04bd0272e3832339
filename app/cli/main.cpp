// piaoju-cli: command-line companion of the receipt printing program.

#include "commands.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A command and what it needs: painting needs fonts, hence a GUI application; the others run on a
// plain core application, which starts faster and never touches the font database.
struct Command
{
    // The word given as the first argument, matched exactly by find.
    QString name;
    QString summary; // one line for the list of commands; the command's help has the rest
    std::function<int(const QStringList &)> run;
    // True for the commands that paint (render, print, batch); they get a QGuiApplication instead
    // of a QCoreApplication.
    bool needsGui = false;
};

const std::vector<Command> &commands()
{
    // Built once, on the first call. Its order is the order of the usage list, and find returns
    // the first entry whose name matches.
    static const std::vector<Command> all = {
        {QStringLiteral("capitals"), QStringLiteral("amounts from standard input in Chinese financial capitals"),
         runCapitalsCommand, false},
        {QStringLiteral("store"), QStringLiteral("one receipt as JSON from standard input into a receipt database"),
         runStoreCommand, false},
        {QStringLiteral("render"), QStringLiteral("the stored receipt as PDF or PNG pages"), runRenderCommand, true},
        {QStringLiteral("background"), QStringLiteral("place a scanned paper form on a template's page and embed it"),
         runBackgroundCommand, false},
        {QStringLiteral("print"), QStringLiteral("print the stored receipt"), runPrintCommand, true},
        {QStringLiteral("journal"), QStringLiteral("list|export|sync|void: the journal of issued receipts"),
         runJournalCommand, false},
        {QStringLiteral("batch"), QStringLiteral("many receipts from CSV, XLSX or JSON lines as one print job"),
         runBatchCommand, true},
    };
    return all;
}

// Linear search. The pointer it returns points into the static vector, so it stays valid for the
// rest of the program; it returns nullptr for an unknown name.
const Command *find(const QString &name)
{
    for (const Command &command : commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

QString usageText()
{
    QString text = QStringLiteral("usage: piaoju-cli <command> [arguments]\n"
                                  "       piaoju-cli help <command>   (or <command> --help): the command's\n"
                                  "                                    arguments, options and defaults\n"
                                  "commands:\n");
    for (const Command &command : commands())
        text += QStringLiteral("  %1 %2\n").arg(command.name, -10).arg(command.summary);
    text += QStringLiteral(
        "Without --db and --template, render, print, batch and journal use the program's own\n"
        "receipt database and template (printdb.mdb and printpf.fr3 in its data folder: the\n"
        "program's folder when it may write there, else $XDG_DATA_HOME/piaoju, by default\n"
        "~/.local/share/piaoju), so that they print what the program prints.\n");
    return text;
}

// Usage goes to standard error with exit code 2.
int usageError()
{
    QTextStream(stderr) << usageText();
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // With no arguments the name is empty, matches no command and falls through to the usage
    // error.
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (name == u"help" || name == u"--help" || name == u"-h") {
        QCoreApplication app(argc, argv);
        // mid(2) skips the program and the word help, so "help print" leaves ["print"].
        const QStringList rest = QCoreApplication::arguments().mid(2);
        if (rest.isEmpty()) {
            QTextStream(stdout) << usageText();
            return 0;
        }
        // help CMD: the command's own help, from its parser.
        const Command *command = find(rest.front());
        // "help nosuch" and "help print extra" both give the usage.
        if (!command || rest.size() > 1)
            return usageError();
        // Runs under a plain QCoreApplication even for GUI commands, since only --help is passed.
        return command->run({QStringLiteral("--help")});
    }
    const Command *command = find(name);
    if (!command) {
        QCoreApplication app(argc, argv);
        return usageError();
    }
    // Held here so the application outlives run; both kinds are a QCoreApplication, which run's
    // arguments come from.
    std::unique_ptr<QCoreApplication> app;
    if (command->needsGui) {
        // The tool never shows a window.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The command gets the arguments after the program and its own name.
    return command->run(QCoreApplication::arguments().mid(2));
}

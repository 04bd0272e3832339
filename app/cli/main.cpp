// piaoju-cli: command-line companion of the receipt printing program.

#include "commands.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: piaoju-cli <command> [arguments]\n"
                           "commands:\n"
                           "  capitals   read amounts from standard input, one per line, and write\n"
                           "             each amount in Chinese financial capitals\n"
                           "  store [--journal URL] DB   read one receipt as JSON from standard input and store it in\n"
                           "             database file DB, replacing the receipt stored there, and keep it in the\n"
                           "             journal (URL, else journal.db beside DB)\n"
                           "  render     --db D --out FILE [--template T]: the stored receipt as PDF or PNG\n"
                           "  journal    list|export|sync: the journal of printed receipts (see journal --help)\n";
    return 2;
}

} // namespace

// A command and what it needs: painting needs fonts, hence a GUI application; the others run on a
// plain core application, which starts faster and never touches the font database.
struct Command
{
    std::function<int(const QStringList &)> run;
    bool needsGui = false;
};

int main(int argc, char *argv[])
{
    const std::map<QString, Command> commands = {
        {QStringLiteral("capitals"), {runCapitalsCommand, false}},
        {QStringLiteral("store"), {runStoreCommand, false}},
        {QStringLiteral("render"), {runRenderCommand, true}},
        {QStringLiteral("journal"), {runJournalCommand, false}},
    };
    const auto found = argc > 1 ? commands.find(QString::fromLocal8Bit(argv[1])) : commands.end();
    if (found == commands.end()) {
        QCoreApplication app(argc, argv);
        return usage();
    }
    std::unique_ptr<QCoreApplication> app;
    if (found->second.needsGui) {
        // The tool never shows a window.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return found->second.run(QCoreApplication::arguments().mid(2));
}

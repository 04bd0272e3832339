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
                           "  store [--journal URL] DB   read one receipt as JSON from standard input and\n"
                           "             store it in database file DB, replacing the receipt stored there,\n"
                           "             and keep it in the journal (URL, else journal.db beside DB)\n"
                           "  render     --db D --out FILE [--template T] [--dpi N] [--json R]: the stored\n"
                           "             receipt as PDF, or as PNG pages at N dots per inch (10 to 600,\n"
                           "             default 150); --json R first stores receipt R\n"
                           "  background TEMPLATE SCAN [--out FILE]: place the scanned paper form on the\n"
                           "             template's page by itself and embed it; prints JSON\n"
                           "  print      --db D [--template T] [--printer NAME] [--copies N]: print the\n"
                           "             stored receipt\n"
                           "  journal    list|export|sync: the journal of printed receipts (see journal --help)\n"
                           "  batch      FILE [--printer NAME | --out FILE.pdf] [--dry-run] ...: many receipts\n"
                           "             from CSV, XLSX or JSON lines as one print job (see batch --help)\n";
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
        {QStringLiteral("background"), {runBackgroundCommand, false}},
        {QStringLiteral("print"), {runPrintCommand, true}},
        {QStringLiteral("journal"), {runJournalCommand, false}},
        {QStringLiteral("batch"), {runBatchCommand, true}},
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

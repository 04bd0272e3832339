// piaoju-cli: command-line companion of the receipt printing program.

#include "commands.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: piaoju-cli <command> [arguments]\n"
                           "commands:\n"
                           "  capitals   read amounts from standard input, one per line, and write\n"
                           "             each amount in Chinese financial capitals\n"
                           "  store DB   read one receipt as JSON from standard input and store it in\n"
                           "             database file DB, replacing the receipt stored there\n"
                           "  render     --db D --out FILE [--template T]: the stored receipt as PDF or PNG\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering needs fonts and painting, hence a GUI application; the tool never shows a window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {QStringLiteral("capitals"), runCapitalsCommand},
        {QStringLiteral("store"), runStoreCommand},
        {QStringLiteral("render"), runRenderCommand},
    };
    const auto found = commands.find(command);
    if (found == commands.end())
        return usage();
    return found->second(arguments);
}

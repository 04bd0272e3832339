/*
 * Converts each amount read from standard input into Chinese financial capitals with
 * AmountToCapitals, writing exactly one output line per input line so that the outputs line up
 * with the inputs. A line that fails is written in place as an error line, and reading continues
 * to the end.
 */
#include "commands.h"
#include "commandline.h"

#include "core/capitals.h"
#include "core/error.h"

#include <QTextStream>

#include <cstdio>

// capitals: one amount text per input line, its capital text per output line.
int runCapitalsCommand(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("capitals"), QStringLiteral("< amounts.txt"),
                        QStringLiteral("  reads amounts from standard input, one per line, and writes each amount\n"
                                       "  in Chinese financial capitals; a line that is no amount gives a line\n"
                                       "  starting with \"error: \" and the exit code 1\n"));
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    if (!command.positionalArguments().isEmpty())
        return command.usageError();
    QTextStream in(stdin);
    QTextStream out(stdout);
    int exitCode = 0;
    QString line;
    while (in.readLineInto(&line)) {
        // Strips a trailing carriage return so that CRLF input converts like LF input.
        if (line.endsWith(u'\r'))
            line.chop(1);
        try {
            out << AmountToCapitals(line) << '\n';
        } catch (const Error &error) {
            // The error goes to standard output, not standard error, to keep one output line per
            // input line; exitCode stays 1 for the rest of the run.
            out << "error: " << error.message() << '\n';
            exitCode = 1;
        }
    }
    return exitCode;
}

#include "commands.h"

#include "core/capitals.h"
#include "core/error.h"

#include <QTextStream>

#include <cstdio>

// capitals: one amount text per input line, its capital text per output line.
int runCapitalsCommand(const QStringList &arguments)
{
    Q_UNUSED(arguments);
    QTextStream in(stdin);
    QTextStream out(stdout);
    int exitCode = 0;
    QString line;
    while (in.readLineInto(&line)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        try {
            out << AmountToCapitals(line) << '\n';
        } catch (const Error &error) {
            out << "error: " << error.message() << '\n';
            exitCode = 1;
        }
    }
    return exitCode;
}

#pragma once

// Test files made by other programs (ImageMagick, libtiff's tools, exiftool): whether the tools
// are there, and the shell commands that write the files.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtDebug>

namespace FixtureTools {

// The first of programs that is not installed; empty when all are.
inline QString missing(const QStringList &programs)
{
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return {};
}

// Runs each command through sh in folder; false, with a warning naming the command and what it
// said, when one fails.
inline bool run(const QString &folder, const QStringList &commands)
{
    for (const QString &command : commands) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning("%s: %s", qPrintable(command), process.readAll().constData());
            return false;
        }
    }
    return true;
}

} // namespace FixtureTools

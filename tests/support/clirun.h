#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// piaoju-cli run as a separate process, the way scripts and other systems run it.
struct Run
{
    int exitCode = -1; // -1: the tool did not finish in time
    QByteArray out;
    QString err;
};

inline Run cli(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

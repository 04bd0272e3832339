#pragma once

#include <QStringList>

// One function per subcommand of piaoju-cli; each gets the arguments after its name and returns
// the process exit code.
int runCapitalsCommand(const QStringList &arguments);
int runStoreCommand(const QStringList &arguments);
int runRenderCommand(const QStringList &arguments);
int runJournalCommand(const QStringList &arguments);

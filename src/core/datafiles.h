#pragma once

#include <QString>

// Where the receipt database and the report template live. AppDir comes first: when the program
// may write there (a portable folder, the build tree) both files are used in AppDir as always.
// When it may not (a system-wide install under /usr), they live in the user's data folder
// instead, and the template shipped in AppDir is copied there on first use so the operator starts
// from it and can save the edited layout.
namespace DataFiles {

QString directory(); // with a trailing separator
// The per-user folder: $XDG_DATA_HOME/piaoju/ (~/.local/share/piaoju/), the same for the program
// and for piaoju-cli.
QString userDirectory();
QString databasePath();
QString templatePath();

// The rule itself, for a given AppDir and per-user folder (both with trailing separators).
QString directoryFor(const QString &appDir, const QString &userDir);

} // namespace DataFiles

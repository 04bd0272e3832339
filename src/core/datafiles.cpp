#include "datafiles.h"

#include "appdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFiles {

namespace {
const QString TemplateName = QStringLiteral("printpf.fr3");
const QString DatabaseName = QStringLiteral("printdb.mdb");
} // namespace

QString directoryFor(const QString &appDir, const QString &userDir)
{
    if (QFileInfo(appDir).isWritable())
        return appDir;
    QDir().mkpath(userDir);
    const QString userTemplate = userDir + TemplateName;
    if (!QFileInfo::exists(userTemplate) && QFileInfo::exists(appDir + TemplateName)) {
        // A failed copy leaves the template missing, which the program treats as an empty
        // report; the operator can design a new one.
        if (QFile::copy(appDir + TemplateName, userTemplate))
            QFile(userTemplate).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                               | QFile::ReadOther);
    }
    return userDir;
}

QString userDirectory()
{
    // Named here rather than after the running executable, so that the program and piaoju-cli
    // (whose names differ) share one folder: ~/.local/share/piaoju.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/piaoju/");
}

QString directory()
{
    return directoryFor(AppDir(), userDirectory());
}

QString databasePath()
{
    return directory() + DatabaseName;
}

QString templatePath()
{
    return directory() + TemplateName;
}

} // namespace DataFiles

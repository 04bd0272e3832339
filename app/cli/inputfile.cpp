/*
 * Checks a path a command will read, in a fixed order (exists, not a folder, a regular file,
 * readable), and throws an Error at the first check that fails.
 */
#include "inputfile.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>

void requireInputFile(const QString &path, const QString &option, const QString &what)
{
    // Messages show the path with the platform's separators, but every check uses the path exactly
    // as given.
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(QStringLiteral("%1 %2 不存在，请检查 %3 的路径。").arg(what, shown, option));
    if (info.isDir())
        throw Error(QStringLiteral("%1 %2 是一个文件夹，不是文件，请检查 %3 的路径。").arg(what, shown, option));
    if (!info.isFile())
        throw Error(QStringLiteral("%1 %2 不是普通文件（而是设备、管道或套接字），请检查 %3 的路径。")
                        .arg(what, shown, option));
    if (!info.isReadable())
        throw Error(QStringLiteral("%1 %2 无法读取，请检查它的权限。").arg(what, shown));
}

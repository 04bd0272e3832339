#include "core/outputpath.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace OutputPath {

namespace {

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("不能写入 %1：%2。没有写出任何文件；请指定另一个输出文件。")
                    .arg(QDir::toNativeSeparators(path), reason));
}

bool sameFile(const QString &a, const QString &b)
{
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat first, second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
#else
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
#endif
}

} // namespace

void check(const QString &path, const QStringList &inputs)
{
    if (path.isEmpty())
        throw Error(QStringLiteral("没有指定输出文件。"));
    const QFileInfo info(path);
    if (info.isDir())
        refuse(path, QStringLiteral("这是一个文件夹"));
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        refuse(path, QStringLiteral("这不是普通文件（而是设备、管道或套接字）"));
#else
    if (info.exists() && !info.isFile())
        refuse(path, QStringLiteral("这不是普通文件"));
#endif
    // Saving replaces the file by a new one, which a read-only file's owner did not ask for (and
    // root would get regardless of the mode).
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        refuse(path, QStringLiteral("这个文件是只读的"));
    // The file is saved through a new file beside it: its folder must be there and open to
    // writing, which is known now, before anything is kept or journaled as written out.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        refuse(path, QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(folder.filePath())));
    if (!folder.isWritable())
        refuse(path, QStringLiteral("没有写入文件夹 %1 的权限").arg(QDir::toNativeSeparators(folder.filePath())));
    for (const QString &input : inputs) {
        if (!input.isEmpty() && sameFile(path, input))
            refuse(path, QStringLiteral("这是输入文件 %1 本身").arg(QDir::toNativeSeparators(input)));
    }
}

} // namespace OutputPath

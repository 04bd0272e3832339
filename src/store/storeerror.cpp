/*
 * Turns database failures into the operator's messages, each naming the file by its absolute path
 * with native separators. fromSql chooses the message from the SQLite primary result code in a
 * QSqlError. When the code is unknown or not listed, it falls back on one message per Action. It
 * marks every Write failure as undone and ends with the database's own text. The other functions
 * build fixed messages for problems found around SQLite, from an empty path to a file replaced
 * during a write.
 */
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace StoreError {

namespace {

// SQLite's primary result codes, as the Qt driver reports them in nativeErrorCode().
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADatabase = 26,
};

// Absolute, so the operator sees where a relative path really points; a bare file name resolves
// against the working folder.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

} // namespace

Error fromSql(const QString &databasePath, Action action, const QSqlError &error, int busyTimeoutMs)
{
    const QString file = nativePath(databasePath);
    // Falls back on the whole error text when the driver gave no separate database text.
    const QString databaseText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool known = false;
    // Extended codes (such as "read-only folder") carry the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    QString what;
    // An unknown code becomes -1, which matches no case and so reaches the per-action default
    // below.
    switch (known ? code : -1) {
    case Busy:
    case Locked:
        what = u"票据数据库 %1 正被其他程序占用（等待了 %2 秒仍未释放）。请关闭正在使用该文件的程序后再试。"_qs
                   .arg(file).arg(busyTimeoutMs / 1000.0);
        break;
    case ReadOnly:
        // Names the containing folder as well as the file, because the message asks the operator
        // to check the write permission of both.
        what = u"票据数据库 %1 是只读的，无法写入。请检查该文件及其所在文件夹 %2 的写入权限。"_qs
                   .arg(file, folderOf(databasePath));
        break;
    case CantOpen:
        what = u"无法打开或创建票据数据库 %1。请确认文件夹 %2 存在并且可以写入。"_qs
                   .arg(file, folderOf(databasePath));
        break;
    case Corrupt:
    case NotADatabase:
        what = u"票据数据库 %1 已损坏或不是数据库文件。程序不会改动它；请把它移走或改名，程序会在原处新建数据库。"_qs
                   .arg(file);
        break;
    case Full:
        what = u"磁盘已满，无法写入票据数据库 %1。请腾出磁盘空间后再试。"_qs.arg(file);
        break;
    case IoError:
        what = u"读写票据数据库 %1 时发生磁盘错误。请检查磁盘后再试。"_qs.arg(file);
        break;
    default:
        switch (action) {
        case Action::Open:
            what = u"无法打开票据数据库 %1。"_qs.arg(file);
            break;
        case Action::Write:
            what = u"无法把票据写入数据库 %1（表 fp 或 xm 可能缺失或结构不对）。"_qs.arg(file);
            break;
        case Action::Read:
            what = u"无法从票据数据库 %1 读取票据（表 fp 或 xm 可能缺失或结构不对）。"_qs.arg(file);
            break;
        }
    }
    // Every Write failure gets the sentence that the save was undone, whichever branch above chose
    // the message.
    if (action == Action::Write)
        what += u"\n本次保存已全部撤销，数据库中原有的票据保持不变。"_qs;
    return Error(what + u"\n数据库信息："_qs + databaseText);
}

Error notADatabase(const QString &databasePath)
{
    return Error(u"文件 %1 不是票据数据库（SQLite 格式）。程序不会改动它；请把它移走或改名，程序会在原处新建数据库。"_qs
                     .arg(nativePath(databasePath)));
}

Error notAFile(const QString &databasePath)
{
    return Error(u"票据数据库的位置 %1 是一个文件夹，不是文件。请把它移走或改名，程序会在原处新建数据库。"_qs
                     .arg(nativePath(databasePath)));
}

Error unreadable(const QString &databasePath)
{
    return Error(u"无法读取票据数据库 %1。请检查该文件的读取权限。"_qs.arg(nativePath(databasePath)));
}

Error notARegularFile(const QString &databasePath)
{
    return Error(u"票据数据库的位置 %1 不是普通文件（而是管道、设备或套接字）。程序不会改动它；请指定一个数据库文件。"_qs
                     .arg(nativePath(databasePath)));
}

Error noPath()
{
    return Error(u"没有指定票据数据库文件。"_qs);
}

Error wrongSchema(const QString &databasePath, const QString &problem)
{
    return Error(u"文件 %1 不是本程序的票据数据库：%2。程序不会改动它；请把它移走或改名，程序会在原处新建数据库。"_qs
                     .arg(nativePath(databasePath), problem));
}

// Used when the file changes before the commit, so nothing was written anywhere. Compare
// replacedAtCommit, where the receipt went into the file that was moved away.
Error replacedDuringWrite(const QString &databasePath)
{
    return Error(u"票据数据库 %1 在保存票据的过程中被删除或被另一个文件替换。本次保存已全部撤销：原来的文件和现在位于该位置的文件都没有改动。请再打印一次，程序会使用现在位于该位置的数据库（没有时新建）。"_qs
                     .arg(nativePath(databasePath)));
}

Error replacedAtCommit(const QString &databasePath)
{
    return Error(u"票据数据库 %1 在保存票据的同时被删除或被另一个文件替换：票据已写入被移走的原文件，现在位于该位置的文件没有改动。请再打印一次。"_qs
                     .arg(nativePath(databasePath)));
}

} // namespace StoreError

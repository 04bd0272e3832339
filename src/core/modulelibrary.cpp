/*
 * Wraps QLibrary for one module: the constructor picks the file and loads it, and entry() resolves
 * symbols from it. Both turn failure into Error with operator-facing text.
 */
#include "core/modulelibrary.h"

#include "core/appdir.h"
#include "core/error.h"

#include <QFileInfo>

QString ModuleLibrary::besideProgram(const QString &baseName)
{
    return AppDir() + QStringLiteral("lib") + baseName + QStringLiteral(".so");
}

ModuleLibrary::ModuleLibrary(const QString &baseName, const QString &purpose)
    : m_purpose(purpose)
{
    const QString beside = besideProgram(baseName);
    // With no file beside the program, QLibrary gets the bare name and searches the system paths
    // with the platform prefix and suffix.
    m_library.setFileName(QFileInfo::exists(beside) ? beside : baseName);
    if (!m_library.load()) {
        throw Error(QStringLiteral("无法载入%1所需的模块 %2（%3）。请重新安装票据打印。")
                        .arg(purpose, beside, m_library.errorString()));
    }
}

QFunctionPointer ModuleLibrary::entry(const char *symbol)
{
    const QFunctionPointer function = m_library.resolve(symbol);
    if (!function) {
        throw Error(QStringLiteral("模块 %1 中没有%2所需的函数 %3，它与程序的版本不符。请重新安装票据打印。")
                        .arg(m_library.fileName(), m_purpose, QString::fromLatin1(symbol)));
    }
    return function;
}

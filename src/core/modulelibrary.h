#pragma once

#include <QLibrary>
#include <QString>

// One of the program's own shared modules (the form scan module, the CUPS module), opened when its
// work is first asked for so that the program starts without the large libraries it links. The
// module is looked for beside the executable (AppDir: the build tree's bin/, the installed
// program's folder), then by the system's library search (tests, which live elsewhere).
// Opening it again is cheap: the system keeps one loaded copy for every instance.
class ModuleLibrary
{
public:
    // baseName without "lib" and ".so" ("piaoju_formscan"); purpose names the work in the
    // operator's words ("扫描件定位"). Throws Error naming the file when it cannot be opened.
    ModuleLibrary(const QString &baseName, const QString &purpose);

    // The module's entry point; throws Error naming the file when it lacks one.
    QFunctionPointer entry(const char *symbol);

    // The file the module was opened from (for messages).
    QString fileName() const { return m_library.fileName(); }

    // Where the module is looked for first: AppDir + "lib" + baseName + ".so".
    static QString besideProgram(const QString &baseName);

private:
    QLibrary m_library;
    QString m_purpose;
};

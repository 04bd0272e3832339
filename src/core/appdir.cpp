/*
 * Gives the executable's directory plus '/', so file names can be appended directly.
 */
#include "appdir.h"

#include <QCoreApplication>

QString AppDir()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

#pragma once

#include <QString>

// AppDir: the folder of the running executable, with a trailing separator. The receipt database
// and the report template are found there.
QString AppDir();

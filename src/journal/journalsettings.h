#pragma once

#include <QString>

// The journal's setting: journal/url in the program's settings (empty: journal.db beside the
// receipt database). It never holds a password.
namespace JournalSettings {

QString url();
void setUrl(const QString &url);

} // namespace JournalSettings

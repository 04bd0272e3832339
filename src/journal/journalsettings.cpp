#include "journalsettings.h"

#include <QSettings>

// The same settings file as the program's other preferences.
namespace JournalSettings {

QString url()
{
    return QSettings(u"piaoju"_qs, u"piaoju"_qs).value(u"journal/url"_qs).toString();
}

void setUrl(const QString &url)
{
    QSettings(u"piaoju"_qs, u"piaoju"_qs).setValue(u"journal/url"_qs, url);
}

} // namespace JournalSettings

#include "journallocation.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

JournalLocation JournalLocation::besideDatabase(const QString &databasePath)
{
    JournalLocation location;
    location.path = QFileInfo(databasePath).dir().filePath(u"journal.db"_qs);
    return location;
}

JournalLocation JournalLocation::parse(const QString &text)
{
    JournalLocation location;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw Error(u"票据记录的位置为空。"_qs);
    const bool postgres = trimmed.startsWith(u"postgresql://"_qs, Qt::CaseInsensitive)
                          || trimmed.startsWith(u"postgres://"_qs, Qt::CaseInsensitive);
    if (!postgres) {
        location.path = trimmed.startsWith(u"file:"_qs, Qt::CaseInsensitive)
                            ? QUrl(trimmed).toLocalFile()
                            : trimmed;
        if (location.path.isEmpty())
            throw Error(u"票据记录的位置“%1”不是有效的文件地址。"_qs.arg(trimmed));
        return location;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        throw Error(u"票据记录的地址“%1”无效：%2"_qs.arg(trimmed, url.errorString()));
    if (!url.password().isEmpty())
        throw Error(u"票据记录的地址中不能写密码；请把密码放在 ~/.pgpass 中（PostgreSQL 的密码文件）。"_qs);
    location.kind = Kind::Postgres;
    // A percent-encoded folder as the host ("%2Fvar%2Frun%2Fpostgresql") names the socket folder,
    // as libpq reads it.
    location.host = QUrl::fromPercentEncoding(url.host(QUrl::FullyEncoded).toLatin1());
    location.port = url.port(-1);
    location.user = url.userName();
    location.database = url.path().mid(1);
    if (location.database.isEmpty() || location.database.contains(u'/'))
        throw Error(u"票据记录的地址“%1”须写明数据库：postgresql://用户@服务器[:端口]/数据库"_qs.arg(trimmed));
    return location;
}

QString JournalLocation::display() const
{
    if (kind == Kind::Sqlite)
        return QDir::toNativeSeparators(path);
    QString text = u"postgresql://"_qs;
    if (!user.isEmpty())
        text += user + u'@';
    text += host;
    if (port >= 0)
        text += u':' + QString::number(port);
    return text + u'/' + database;
}

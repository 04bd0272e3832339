/*
 * Turns a journal location text into a JournalLocation and back. parse sorts a plain path or file:
 * URL from a postgresql URL. It checks that URL (no password anywhere, one database name, only the
 * listed libpq parameters) and fills host, port, user, database and options. connectOptions turns
 * those options into the QPSQL driver's string, and display rebuilds a URL for messages. Every
 * error parse raises shows the URL through withoutPassword.
 */
#include "journallocation.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

JournalLocation JournalLocation::besideDatabase(const QString &databasePath)
{
    JournalLocation location;
    // Only the folder of databasePath is kept: "/data/printdb.mdb" gives "/data/journal.db", and
    // kind stays Sqlite.
    location.path = QFileInfo(databasePath).dir().filePath(u"journal.db"_qs);
    return location;
}

namespace {

// libpq's connection parameters a journal URL may carry after "?" (PostgreSQL 15), handed to the
// driver as they are. host and port are taken into the location; password and passfile never
// travel in the URL, and dbname and user are the URL's own.
const QStringList PassedParameters = {
    u"application_name"_qs, u"channel_binding"_qs, u"client_encoding"_qs, u"connect_timeout"_qs,
    u"fallback_application_name"_qs, u"gssencmode"_qs, u"gsslib"_qs, u"hostaddr"_qs,
    u"keepalives"_qs, u"keepalives_count"_qs, u"keepalives_idle"_qs, u"keepalives_interval"_qs,
    u"krbsrvname"_qs, u"load_balance_hosts"_qs, u"options"_qs, u"require_auth"_qs, u"requirepeer"_qs,
    u"service"_qs, u"ssl_max_protocol_version"_qs, u"ssl_min_protocol_version"_qs, u"sslcert"_qs,
    u"sslcompression"_qs, u"sslcrl"_qs, u"sslcrldir"_qs, u"sslkey"_qs, u"sslmode"_qs,
    u"sslrootcert"_qs, u"sslsni"_qs, u"target_session_attrs"_qs, u"tcp_user_timeout"_qs,
};

// The text with the password of its user part (user:password@) replaced, for messages.
QString withoutPassword(const QString &text, QString *password)
{
    static const QRegularExpression userPart(u"^([A-Za-z]+://[^:@/?#]*):([^@/?#]*)@"_qs);
    const QRegularExpressionMatch match = userPart.match(text);
    if (!match.hasMatch())
        return text;
    *password = match.captured(2);
    return text.left(match.capturedEnd(1)) + u":***@"_qs + text.mid(match.capturedEnd(0));
}

} // namespace

JournalLocation JournalLocation::parse(const QString &text)
{
    JournalLocation location;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw Error(u"票据记录的位置为空。"_qs);
    // The scheme test ignores case; any other text, including an unknown scheme, is taken as a
    // file.
    const bool postgres = trimmed.startsWith(u"postgresql://"_qs, Qt::CaseInsensitive)
                          || trimmed.startsWith(u"postgres://"_qs, Qt::CaseInsensitive);
    if (!postgres) {
        // A file: URL becomes a local path; one QUrl cannot read as local gives an empty path and
        // the error below.
        location.path = trimmed.startsWith(u"file:"_qs, Qt::CaseInsensitive)
                            ? QUrl(trimmed).toLocalFile()
                            : trimmed;
        if (location.path.isEmpty())
            throw Error(u"票据记录的位置“%1”不是有效的文件地址。"_qs.arg(trimmed));
        return location;
    }
    QString password;
    const QString shown = withoutPassword(trimmed, &password);
    // A password is refused before QUrl parses the text, and every later message uses the masked
    // text in shown.
    if (!password.isEmpty())
        throw Error(u"票据记录的地址中不能写密码；请把密码放在 ~/.pgpass 中（PostgreSQL 的密码文件）。"_qs);

    // A percent-encoded folder as the host ("%2Fvar%2Frun%2Fpostgresql") names the socket folder,
    // as libpq reads it; QUrl takes no such host name, so it reads a stand-in.
    static const QRegularExpression folderHost(u"^([A-Za-z]+://(?:[^@/?#]*@)?)(%2[Ff][^:/?#]*)"_qs);
    QString parsed = trimmed;
    QString socketFolder;
    if (const QRegularExpressionMatch match = folderHost.match(trimmed); match.hasMatch()) {
        socketFolder = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        parsed = match.captured(1) + u"localhost"_qs + trimmed.mid(match.capturedEnd(2));
    }
    const QUrl url(parsed, QUrl::StrictMode);
    if (!url.isValid()) {
        QString reason = url.errorString();
        if (!password.isEmpty())
            reason.replace(password, u"***"_qs);
        throw Error(u"票据记录的地址“%1”无效：%2"_qs.arg(shown, reason));
    }
    // A second check, on what QUrl itself reads as the password.
    if (!url.password().isEmpty())
        throw Error(u"票据记录的地址中不能写密码；请把密码放在 ~/.pgpass 中（PostgreSQL 的密码文件）。"_qs);
    location.kind = Kind::Postgres;
    location.host = socketFolder.isEmpty() ? QUrl::fromPercentEncoding(url.host(QUrl::FullyEncoded).toLatin1())
                                           : socketFolder;
    // -1 when the URL gives no port; display then leaves the port out.
    location.port = url.port(-1);
    location.user = url.userName();
    // The path "/d" gives "d"; an empty path or one with a further "/" is refused.
    location.database = url.path().mid(1);
    if (location.database.isEmpty() || location.database.contains(u'/'))
        throw Error(u"票据记录的地址“%1”须写明数据库：postgresql://用户@服务器[:端口]/数据库"_qs.arg(shown));
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // Items are taken in order: a host or port item replaces the URL's own (and any earlier
    // item's), and every other accepted item is appended, repeated keys included.
    for (const auto &[key, value] : items) {
        if (key == u"host"_qs) {
            location.host = value;
        } else if (key == u"port"_qs) {
            bool ok = false;
            location.port = value.toInt(&ok);
            // Only 1 to 65535 passes; "0", "70000" or "abc" throw.
            if (!ok || location.port <= 0 || location.port > 65535)
                throw Error(u"票据记录的地址“%1”中的端口“%2”无效。"_qs.arg(shown, value));
        } else if (key == u"password"_qs || key == u"passfile"_qs) {
            throw Error(u"票据记录的地址中不能写密码；请把密码放在 ~/.pgpass 中（PostgreSQL 的密码文件）。"_qs);
        } else if (!PassedParameters.contains(key)) {
            throw Error(u"票据记录的地址“%1”中的参数“%2”不是 PostgreSQL 的连接参数（可用：%3）。"_qs
                            .arg(shown, key, PassedParameters.join(u", "_qs)));
        } else if (value.contains(u';')) {
            // The driver separates its options by ";".
            throw Error(u"票据记录的地址“%1”中参数“%2”的值不能含有“;”。"_qs.arg(shown, key));
        } else {
            location.options.append({key, value});
        }
    }
    return location;
}

QString JournalLocation::connectOptions(int defaultTimeout) const
{
    QStringList options;
    bool timeout = false;
    bool name = false;
    for (const auto &[key, value] : this->options) {
        // libpq reads a value in single quotes with \ escaping, so spaces and quotes stay inside it.
        QString quoted = value;
        // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is
        // not doubled again: a'b\c becomes 'a\'b\\c'.
        quoted.replace(u"\\"_qs, u"\\\\"_qs).replace(u"'"_qs, u"\\'"_qs);
        options << key + u"='"_qs + quoted + u'\'';
        timeout = timeout || key == u"connect_timeout"_qs;
        name = name || key == u"application_name"_qs;
    }
    // Defaults follow the URL's items and only when it lacks them: options {sslmode, require} with
    // defaultTimeout 10 give "sslmode='require';connect_timeout=10;application_name=piaoju".
    if (!timeout)
        options << u"connect_timeout=%1"_qs.arg(defaultTimeout);
    if (!name)
        options << u"application_name=piaoju"_qs;
    // This ";" separator is why parse refuses any value containing ";".
    return options.join(u';');
}

QString JournalLocation::display() const
{
    if (kind == Kind::Sqlite)
        return QDir::toNativeSeparators(path);
    // Holds no password and no query options; the outbox also files records under this text as the
    // journal's name.
    QString text = u"postgresql://"_qs;
    if (!user.isEmpty())
        text += user + u'@';
    // A socket folder as libpq's URLs write it.
    text += host.startsWith(u'/') ? QString(host).replace(u"/"_qs, u"%2F"_qs) : host;
    // A port of -1 (none given) is left out.
    if (port >= 0)
        text += u':' + QString::number(port);
    return text + u'/' + database;
}

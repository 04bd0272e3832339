#include "postgresserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QVersionNumber>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool isRoot()
{
    return ::geteuid() == 0;
}

// Binding to port 0 makes the kernel pick a free loopback port, which getsockname then reads back.
// The result is 0 if either call fails. The socket is closed at once, so the port is only known to
// be free at that moment.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

PostgresServer::PostgresServer()
    : m_dir(QDir::tempPath() + u"/piaoju-pg-XXXXXX"_qs)
{
    if (isRoot()) {
        // Under root, run() starts every program as nobody through runuser, so that user needs to
        // own the folder and be able to write in it.
        if (const passwd *nobody = ::getpwnam("nobody"))
            (void)::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid);
    }
}

PostgresServer::~PostgresServer()
{
    if (m_running)
        stop();
}

// PIAOJU_PG_BIN wins when it is set, but gives an empty string if it has no pg_ctl. Otherwise the
// newest version folder with both programs is used: with 14 and 16 present, 16/bin is chosen.
QString PostgresServer::binDir()
{
    const QString configured = qEnvironmentVariable("PIAOJU_PG_BIN");
    if (!configured.isEmpty())
        return QFileInfo::exists(configured + u"/pg_ctl"_qs) ? configured : QString();
    QString best;
    QVersionNumber bestVersion;
    const QDir root(u"/usr/lib/postgresql"_qs);
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(entry);
        const QString bin = root.filePath(entry + u"/bin"_qs);
        if (QFileInfo::exists(bin + u"/initdb"_qs) && QFileInfo::exists(bin + u"/pg_ctl"_qs)
            && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

QString PostgresServer::dataDir() const
{
    return m_dir.path() + u"/data"_qs;
}

QString PostgresServer::url() const
{
    return u"postgresql://piaoju@127.0.0.1:%1/postgres"_qs.arg(m_port);
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    const QString path = binDir() + u'/' + program;
    if (isRoot())
        process.start(u"runuser"_qs, QStringList{u"-u"_qs, u"nobody"_qs, u"--"_qs, path} + arguments);
    else
        process.start(path, arguments);
    // A timeout after 120 s, a crash or a nonzero exit all count as failure. The error then holds
    // the merged output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error)
            *error = program + u": "_qs + QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

bool PostgresServer::start(QString *error)
{
    if (!m_dir.isValid()) {
        *error = u"no temporary folder"_qs;
        return false;
    }
    // initdb and the choice of port happen only on the first start. Later starts reuse the same
    // cluster and port.
    if (!m_initialised) {
        if (!run(u"initdb"_qs,
                 {u"-D"_qs, dataDir(), u"-U"_qs, u"piaoju"_qs, u"--auth=trust"_qs, u"--encoding=UTF8"_qs,
                  u"--locale=C.UTF-8"_qs, u"--no-sync"_qs},
                 error))
            return false;
        m_initialised = true;
        m_port = freePort();
    }
    // The same port again after a stop, as a real server that comes back.
    const QString options = u"-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=40"_qs
                                .arg(m_port).arg(m_dir.path());
    if (!run(u"pg_ctl"_qs,
             {u"-D"_qs, dataDir(), u"-l"_qs, m_dir.path() + u"/server.log"_qs, u"-w"_qs, u"-t"_qs, u"60"_qs,
              u"-o"_qs, options, u"start"_qs},
             error))
        return false;
    m_running = true;
    return true;
}

bool PostgresServer::stop(QString *error)
{
    if (!m_running)
        return true;
    // The flag is cleared before stopping, so the destructor does not try to stop again after a
    // failed stop.
    m_running = false;
    return run(u"pg_ctl"_qs, {u"-D"_qs, dataDir(), u"-w"_qs, u"-m"_qs, u"fast"_qs, u"stop"_qs}, error);
}

#include "storeconnection.h"

#include "receiptschema.h"
#include "receiptschemacheck.h"
#include "storeerror.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return u"piaoju-receipt-store-%1"_qs.arg(counter.fetchAndAddRelaxed(1));
}

// Qt reads a name that starts with ':' as a resource; this one is a file in the working folder.
QString plainFileName(QString path)
{
    return path.startsWith(u':') ? u"./"_qs + path : path;
}

} // namespace

StoreConnection::StoreConnection(QString databasePath)
    : m_path(plainFileName(std::move(databasePath)))
    , m_name(uniqueConnectionName())
{
    QSqlDatabase::addDatabase(u"QSQLITE"_qs, m_name);
}

StoreConnection::~StoreConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase StoreConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool StoreConnection::isOpen() const
{
    return database().isOpen();
}

void StoreConnection::close()
{
    m_inTransaction = false; // closing the connection rolls an open transaction back
    QSqlDatabase db = database();
    db.close();
}

void StoreConnection::ensureOpen()
{
    if (isOpen() && fileIdentity() != m_openedFile)
        close();
    if (!isOpen())
        open();
}

StoreConnection::FileIdentity StoreConnection::fileIdentity() const
{
    FileIdentity identity;
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(m_path).constData(), &status) == 0) {
        identity.device = quint64(status.st_dev);
        identity.inode = quint64(status.st_ino);
        identity.exists = true;
    }
#else
    // Elsewhere an open file can be neither deleted nor replaced.
    identity.exists = QFileInfo::exists(m_path);
#endif
    return identity;
}

QString StoreConnection::sqlitePath(const QString &path)
{
    return QFileInfo(plainFileName(path)).absoluteFilePath();
}

void StoreConnection::checkFile() const
{
    if (m_path.isEmpty())
        throw StoreError::noPath();
    const QFileInfo info(m_path);
    if (!info.exists())
        return; // SQLite creates it
    if (info.isDir())
        throw StoreError::notAFile(m_path);
#ifdef Q_OS_UNIX
    // A FIFO would block the open below (and SQLite) forever; a device is no database either.
    struct stat status;
    if (::stat(QFile::encodeName(m_path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        throw StoreError::notARegularFile(m_path);
#endif
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError::unreadable(m_path);
    // An empty file is a database without tables to SQLite; it gets the tables like a new file.
    if (file.size() == 0)
        return;
    static const QByteArray magic("SQLite format 3\0", 16);
    if (file.read(magic.size()) != magic)
        throw StoreError::notADatabase(m_path);
}

void StoreConnection::open()
{
    if (isOpen())
        return;
    checkFile();
    QSqlDatabase db = database();
    db.setDatabaseName(sqlitePath(m_path));
    // Only the busy timeout: in particular never QSQLITE_OPEN_URI.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_qs.arg(m_busyTimeoutMs));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db.close();
        throw StoreError::fromSql(m_path, StoreError::Action::Open, error, m_busyTimeoutMs);
    }
    try {
        createTablesWhenNew();
        ReceiptSchemaCheck::verify(db, m_path, m_busyTimeoutMs);
    } catch (...) {
        db.close();
        throw;
    }
    m_openedFile = fileIdentity();
}

void StoreConnection::createTablesWhenNew()
{
    // Reading the schema is also the first real read of the file: a damaged file or another
    // program's lock shows up here, at open time, rather than at the first print.
    QSqlQuery query(database());
    if (!query.exec(u"select count(*) from sqlite_master"_qs) || !query.next())
        throw StoreError::fromSql(m_path, StoreError::Action::Open, query.lastError(), m_busyTimeoutMs);
    const bool isNew = query.value(0).toInt() == 0;
    query.finish();
    if (!isNew)
        return; // an existing database keeps its tables as they are, even when one is missing
    const auto fail = [&](const QSqlError &error) {
        QSqlQuery rollback(database());
        rollback.exec(u"rollback"_qs);
        throw StoreError::fromSql(m_path, StoreError::Action::Open, error, m_busyTimeoutMs);
    };
    if (!query.exec(u"begin immediate"_qs))
        fail(query.lastError());
    // Another program may have created the tables since we looked.
    if (!query.exec(u"select count(*) from sqlite_master"_qs) || !query.next())
        fail(query.lastError());
    const bool stillNew = query.value(0).toInt() == 0;
    query.finish();
    if (stillNew) {
        for (const QString &statement : ReceiptSchema::createStatements()) {
            if (!query.exec(statement))
                fail(query.lastError());
        }
    }
    if (!query.exec(u"commit"_qs))
        fail(query.lastError());
}

void StoreConnection::requireSameFile() const
{
    if (!isOpen() || fileIdentity() != m_openedFile)
        throw StoreError::replacedDuringWrite(m_path);
}

void StoreConnection::execute(QSqlQuery &query, const QString &statement)
{
    if (m_statementHook)
        m_statementHook(statement);
    // Reopening inside a transaction would send the rest of it, autocommitted, into another file.
    if (m_inTransaction)
        requireSameFile();
    else
        ensureOpen();
    query.finish(); // close the statement object before it takes the next text
    if (!query.exec(statement))
        throw StoreError::fromSql(m_path, StoreError::Action::Write, query.lastError(), m_busyTimeoutMs);
    query.finish();
}

void StoreConnection::beginTransaction(QSqlQuery &query)
{
    // Immediate: take the write lock now, so another program's lock is met (and waited for)
    // before anything is deleted.
    execute(query, u"begin immediate"_qs);
    m_inTransaction = true;
}

void StoreConnection::commitTransaction(QSqlQuery &query)
{
    execute(query, u"commit"_qs);
    m_inTransaction = false;
    // Moved away between the last check and the commit: the receipt is in the moved file.
    if (fileIdentity() != m_openedFile)
        throw StoreError::replacedAtCommit(m_path);
}

void StoreConnection::rollbackTransaction(QSqlQuery &query) noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    query.finish();
    query.exec(u"rollback"_qs);
    query.finish();
}

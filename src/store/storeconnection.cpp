#include "storeconnection.h"

#include "receiptschema.h"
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

} // namespace

StoreConnection::StoreConnection(QString databasePath)
    : m_path(std::move(databasePath))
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

void StoreConnection::checkFile() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return; // SQLite creates it
    if (info.isDir())
        throw StoreError::notAFile(m_path);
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
    db.setDatabaseName(m_path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_qs.arg(m_busyTimeoutMs));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db.close();
        throw StoreError::fromSql(m_path, StoreError::Action::Open, error, m_busyTimeoutMs);
    }
    try {
        createTablesWhenNew();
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

void StoreConnection::execute(QSqlQuery &query, const QString &statement)
{
    ensureOpen();
    query.finish(); // close the statement object before it takes the next text
    if (!query.exec(statement))
        throw StoreError::fromSql(m_path, StoreError::Action::Write, query.lastError(), m_busyTimeoutMs);
    query.finish();
}

#pragma once

#include <QString>
#include <QtGlobal>

class QSqlDatabase;
class QSqlQuery;

// One uniquely named Qt SQL connection to the receipt database file, removed with the object.
// Opening checks the file first, so a file that is not a database is never handed to SQLite, and
// creates both tables when the database is new.
class StoreConnection
{
public:
    // How long a statement waits for another program's lock on the file before it fails.
    static constexpr int DefaultBusyTimeoutMs = 3000;

    explicit StoreConnection(QString databasePath);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    QString databasePath() const { return m_path; }
    QString connectionName() const { return m_name; }

    // Takes effect at the next open().
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Throws Error with the operator's message; after a failure the connection is closed again,
    // so a later open() tries afresh.
    void open();
    // Opens the connection when it is closed, and opens it afresh when the file it has open is
    // no longer the one at the path (deleted or replaced while the program runs): writing on
    // would put the receipt into a file nobody can see any more.
    void ensureOpen();
    bool isOpen() const;
    void close();

    QSqlDatabase database() const;

    // Runs one statement without a result set on `query`, opening the connection first when it
    // is closed. Throws Error (action Write) with the database's message.
    void execute(QSqlQuery &query, const QString &statement);

private:
    void checkFile() const;
    void createTablesWhenNew();
    // Which file the connection has open; see ensureOpen().
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool exists = false;
        friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    };
    FileIdentity fileIdentity() const;

    QString m_path;
    QString m_name;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    FileIdentity m_openedFile;
};

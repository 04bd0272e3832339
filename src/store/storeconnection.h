#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QSqlDatabase;
class QSqlQuery;

// One uniquely named Qt SQL connection to the receipt database file, removed with the object.
// Opening checks the file first, so a file that is not a database is never handed to SQLite,
// creates both tables when the database is new and refuses a database whose tables are not
// exactly ours (see ReceiptSchemaCheck). The path is always a plain file name, never a SQLite URI.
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

    // Runs one statement without a result set on `query`. Outside a transaction it opens the
    // connection first when it is closed or its file was replaced (ensureOpen()); inside one it
    // never reopens, and fails when the file at the path is no longer the one the transaction
    // writes. Throws Error (action Write) with the database's message.
    void execute(QSqlQuery &query, const QString &statement);

    // The write transaction of a replace: "begin immediate", then "commit" or "rollback". While it
    // is open, every statement first checks that the file at the path is still the open one; the
    // commit checks it afterwards too, so the operator is told where the receipt went.
    void beginTransaction(QSqlQuery &query);
    void commitTransaction(QSqlQuery &query);
    // Never throws; a no-op when no transaction is open.
    void rollbackTransaction(QSqlQuery &query) noexcept;
    bool inTransaction() const { return m_inTransaction; }

    // Called with each statement's text right before execute() runs it: a fault point for tests,
    // which can replace or delete the file between two statements of a replace.
    using StatementHook = std::function<void(const QString &statement)>;
    void setStatementHook(StatementHook hook) { m_statementHook = std::move(hook); }

    // The path as SQLite gets it: absolute, so that a name such as "file:x.mdb?mode=memory" is a
    // file of that name and never a URI.
    static QString sqlitePath(const QString &path);

private:
    void checkFile() const;
    void createTablesWhenNew();
    // Throws when the file at the path is not the one the connection has open.
    void requireSameFile() const;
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
    bool m_inTransaction = false;
    StatementHook m_statementHook;
};

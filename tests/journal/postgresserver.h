#pragma once

// A real PostgreSQL server for the tests, in a temporary folder: made with initdb, run with pg_ctl
// on a free local port with its socket in the same folder, removed with the object. As root it runs
// as the unprivileged user "nobody" (the server refuses to run as root).

#include <QString>
#include <QTemporaryDir>

class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    // The folder with initdb and pg_ctl (PIAOJU_PG_BIN, else the newest /usr/lib/postgresql/*/bin);
    // empty when PostgreSQL is not installed.
    static QString binDir();

    // Makes the cluster on the first start. False with `error` set when it could not.
    bool start(QString *error);
    bool stop(QString *error = nullptr);

    int port() const { return m_port; }
    // postgresql://piaoju@127.0.0.1:PORT/postgres (trust authentication, no password).
    QString url() const;

private:
    bool run(const QString &program, const QStringList &arguments, QString *error);
    QString dataDir() const;

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_initialised = false;
    bool m_running = false;
};

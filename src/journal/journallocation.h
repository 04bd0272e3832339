#pragma once

#include <QList>
#include <QString>

#include <utility>

// Where the journal lives: an SQLite file (journal.db beside printdb.mdb unless told otherwise) or a
// PostgreSQL database shared by several seats, given as postgresql://user@host[:port]/database
// (the host may be a socket folder, percent-encoded: %2Fvar%2Frun%2Fpostgresql), with libpq's
// connection parameters after "?" (sslmode=require ...).
// A password never travels in the URL; libpq finds it itself (~/.pgpass, PGPASSFILE).
struct JournalLocation
{
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString path; // Sqlite
    QString host; // Postgres: a name, an address or a folder holding the server's socket
    int port = -1;
    QString user;
    QString database;
    // libpq connection parameters from the URL's query (sslmode=require ...), in their order.
    QList<std::pair<QString, QString>> options;

    bool isShared() const { return kind == Kind::Postgres; }

    // journal.db in the folder of the receipt database file.
    static JournalLocation besideDatabase(const QString &databasePath);
    // A postgresql:// (or postgres://) URL, a file:// URL or a plain file path. Throws Error on a
    // URL it cannot use, and on one that carries a password.
    static JournalLocation parse(const QString &text);

    // The QPSQL driver's connect options: the URL's parameters, with a connect timeout of
    // `defaultTimeout` seconds and the application name unless the URL gives them.
    QString connectOptions(int defaultTimeout) const;

    // For messages: the file, or the URL without anything secret.
    QString display() const;
};

#include "journal/journal.h"
#include "journaltesthelpers.h"
#include "postgresserver.h"

#include "core/error.h"

#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

constexpr int Seats = 4;
constexpr int PerSeat = 250;

// A journal for one seat: its own receipt database folder (so its own outbox) and seat name.
struct Seat
{
    explicit Seat(const QString &url, const QString &name)
        : journal(JournalLocation::parse(url), dir.filePath(u"printdb.mdb"_qs), name)
    {
        journal.database().setConnectTimeout(2);
    }
    QTemporaryDir dir;
    Journal journal;
};

} // namespace

class TestJournalShared : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PostgresServer> m_server;
    int m_databases = 0;
    QString m_indexedUrl; // filled by the first search case, read by the others
    // The same receipts in a journal on the server and in a local one, filled by the first
    // sorting case.
    QString m_sortedUrl;
    QTemporaryDir m_sortedLocal;

    // A new, empty database on the test server; its URL.
    QString freshDatabase()
    {
        const QString name = u"journal%1"_qs.arg(++m_databases);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"admin"_qs);
            db.setHostName(u"127.0.0.1"_qs);
            db.setPort(m_server->port());
            db.setUserName(u"piaoju"_qs);
            db.setDatabaseName(u"postgres"_qs);
            if (!db.open())
                qFatal("admin connection: %s", qPrintable(db.lastError().text()));
            QSqlQuery query(db);
            if (!query.exec(u"CREATE DATABASE %1"_qs.arg(name)))
                qFatal("create database: %s", qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(u"admin"_qs);
        return u"postgresql://piaoju@127.0.0.1:%1/%2"_qs.arg(m_server->port()).arg(name);
    }

    // Every receipt and reprint id on the server, and the receipts' numbers.
    struct ServerContents
    {
        QStringList ids;
        QStringList numbers;
    };
    ServerContents contents(const QString &url)
    {
        ServerContents result;
        JournalDatabase reader(JournalLocation::parse(url));
        reader.open();
        const QList<JournalRecord> all = reader.search({}, 1000000);
        for (const JournalRecord &record : all) {
            result.ids << record.id.toString(QUuid::WithoutBraces);
            result.numbers << record.header.number;
        }
        return result;
    }

    static QStringList duplicates(const QStringList &values)
    {
        QSet<QString> seen;
        QStringList twice;
        for (const QString &value : values) {
            if (seen.contains(value))
                twice << value;
            seen.insert(value);
        }
        return twice;
    }

    // Four seats print 250 receipts each at the same time, each with the number its journal
    // proposed after its previous print; sent after each print. With `stop` and `start`: once half
    // are printed the server is stopped, a quarter more are printed while it is away (into the
    // outboxes), then it is started again.
    struct Run
    {
        QStringList printedIds;
        QStringList proposals;
        QStringList errors;
    };
    Run printConcurrently(const QString &url, const std::function<void()> &stop = {},
                          const std::function<void()> &start = {})
    {
        Run run;
        QMutex mutex;
        std::atomic<int> printed{0};
        std::atomic<bool> stopped{!stop};
        std::atomic<bool> restarted{!start};
        QList<QThread *> threads;
        for (int s = 0; s < Seats; ++s) {
            threads << QThread::create([&, s] {
                Seat seat(url, u"seat-%1"_qs.arg(s));
                QString last = u"000000"_qs;
                for (int i = 0; i < PerSeat; ++i) {
                    QString number;
                    try {
                        number = seat.journal.database().proposeNumber(last);
                        QMutexLocker lock(&mutex);
                        run.proposals << number;
                    } catch (const Error &) {
                        // Server away: the operator types a number; the print goes on.
                        seat.journal.database().close();
                        number = u"S%1-%2"_qs.arg(s).arg(i);
                    }
                    JournalRecord record = JournalTest::receipt(number, u"顾客 %1"_qs.arg(i),
                                                                {{u"项目 %1"_qs.arg(s), u"个"_qs, u"1"_qs, u"1"_qs, u"1"_qs}});
                    record.host = u"seat-%1"_qs.arg(s);
                    record.printedAt = QDateTime::currentDateTimeUtc();
                    seat.journal.record(record);
                    {
                        QMutexLocker lock(&mutex);
                        run.printedIds << record.id.toString(QUuid::WithoutBraces);
                    }
                    if (!number.startsWith(u'S'))
                        last = number;
                    ++printed;
                    seat.journal.sync();
                    // Past half, wait until the server is away, so that prints meet it away.
                    if (printed >= Seats * PerSeat / 2)
                        while (!stopped)
                            QThread::msleep(5);
                }
                // Start-up of the next day, with the server back: whatever still waits is sent.
                while (!restarted)
                    QThread::msleep(5);
                const Journal::SyncResult last_ = seat.journal.sync();
                QMutexLocker lock(&mutex);
                if (last_.pending != 0)
                    run.errors << u"seat %1: %2 left, %3"_qs.arg(s).arg(last_.pending).arg(last_.error);
            });
            threads.last()->start();
        }
        if (stop) {
            while (printed < Seats * PerSeat / 2)
                QThread::msleep(5);
            stop();
            stopped = true;
            while (printed < Seats * PerSeat * 3 / 4)
                QThread::msleep(5);
            start();
            restarted = true;
        }
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        return run;
    }

    // Runs `statements` as the server's superuser in `database`; the first failure, or empty.
    QString asAdmin(const QString &database, const QStringList &statements)
    {
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"admin"_qs);
            db.setHostName(u"127.0.0.1"_qs);
            db.setPort(m_server->port());
            db.setUserName(u"piaoju"_qs);
            db.setDatabaseName(database);
            if (!db.open())
                error = db.lastError().text();
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                if (error.isEmpty() && !query.exec(statement))
                    error = statement + u": "_qs + query.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(u"admin"_qs);
        return error;
    }
    // The tables and extensions in `database`, for telling whether anything was made there.
    QString made(const QString &database)
    {
        QString what;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"admin"_qs);
            db.setHostName(u"127.0.0.1"_qs);
            db.setPort(m_server->port());
            db.setUserName(u"piaoju"_qs);
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(u"SELECT coalesce(string_agg(relname, ',' ORDER BY relname), '') FROM pg_class "
                           "WHERE relnamespace = 'public'::regnamespace"_qs);
                if (query.next())
                    what = query.value(0).toString();
                query.exec(u"SELECT string_agg(extname, ',' ORDER BY extname) FROM pg_extension"_qs);
                if (query.next())
                    what += u" / "_qs + query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u"admin"_qs);
        return what;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (PostgresServer::binDir().isEmpty())
            QSKIP("PostgreSQL is not installed (no initdb/pg_ctl under /usr/lib/postgresql/*/bin): "
                  "install the postgresql package to run the shared-journal tests");
        QVERIFY2(QSqlDatabase::isDriverAvailable(u"QPSQL"_qs), "Qt's PostgreSQL driver is missing (libqt6sql6-psql)");
        m_server = std::make_unique<PostgresServer>();
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        m_server.reset();
    }

    void outboxSendsEachPrintExactlyOnce()
    {
        const QString url = freshDatabase();
        Seat seat(url, u"seat"_qs);
        const JournalRecord first = JournalTest::receipt(u"0001"_qs, u"张三"_qs);
        const JournalRecord second = JournalTest::printedAgain(JournalTest::receipt(u"0002"_qs, u"李四"_qs),
                                                               first.printedAt.addSecs(3600));
        const JournalRecord reprint = JournalTest::printedAgain(first, first.printedAt.addSecs(60));
        for (const JournalRecord &record : {first, second, reprint})
            seat.journal.record(record);
        QCOMPARE(seat.journal.pendingCount(), 3);

        Journal::SyncResult result = seat.journal.sync();
        QCOMPARE(result.error, QString());
        QCOMPARE(result.sent, 3);
        QCOMPARE(result.pending, 0);

        // As after a crash between the server's commit and the outbox's delete: sent again.
        seat.journal.outbox().add(second);
        seat.journal.outbox().add(reprint);
        result = seat.journal.sync();
        QCOMPARE(result.sent, 2);
        QCOMPARE(result.pending, 0);

        JournalDatabase &server = seat.journal.database();
        const QList<JournalRecord> listed = server.search({}, 10);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[1].id, first.id);
        QCOMPARE(listed[1].reprintCount, 1);
        QCOMPARE(listed[1].lines, first.lines);
        QCOMPARE(server.summary({}).count, 2);
        QCOMPARE(server.addressOf(u"李四"_qs), std::optional<QString>(second.header.address));
        // Completion and search on the server too.
        QCOMPARE(server.customers(u"张"_qs, 5), QStringList{u"张三"_qs});
        QCOMPARE(server.search({{}, {}, u"0002"_qs, {}, {}, {}}, 10).size(), 1);
    }

    void printsWaitWhileTheServerIsAway()
    {
        // Nothing listens there: the print still goes through, into the outbox.
        Seat away(u"postgresql://piaoju@127.0.0.1:1/nowhere"_qs, u"seat"_qs);
        away.journal.record(JournalTest::receipt(u"1"_qs, u"a"_qs));
        const Journal::SyncResult result = away.journal.sync();
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.sent, 0);
        QCOMPARE(result.pending, 1);
        QCOMPARE(away.journal.pendingCount(), 1);
    }

    // The server's own indexes answer text searches: trigrams for three or more characters, the
    // characters' array for fewer. Each search gives exactly what reading every receipt gives.
    void searchesGoThroughTheServersIndexes_data()
    {
        QTest::addColumn<QString>("text");
        for (const QString &text : {u"张"_qs, u"三丰"_qs, u"𠮷野"_qs, u"𠮷"_qs, u"野家"_qs, u"𠮷野家"_qs,
                                    u"有限公司"_qs, u"0012"_qs, u"a%b"_qs, u"a_"_qs, u"\\x"_qs, u"\"q"_qs, u"丰1"_qs})
            QTest::addRow("%s", qPrintable(text)) << text;
    }
    void searchesGoThroughTheServersIndexes()
    {
        QFETCH(QString, text);
        if (m_indexedUrl.isEmpty()) {
            m_indexedUrl = freshDatabase();
            Seat seat(m_indexedUrl, u"seat"_qs);
            const QStringList customers{u"张三丰"_qs, u"𠮷野家"_qs, u"杭州有限公司"_qs, u"a%b 公司"_qs,
                                        u"ab_c"_qs, u"back\\x"_qs, u"say \"q\""_qs, u"李四"_qs};
            QList<JournalRecord> records;
            for (int i = 0; i < 64; ++i) {
                records << JournalTest::receipt(u"%1"_qs.arg(i * 7, 5, 10, QChar(u'0')), customers[i % customers.size()],
                                                {{i % 3 ? u"丰1"_qs : u"纸"_qs, u"个"_qs, u"1"_qs, u"1"_qs, u"1"_qs}},
                                                QDate(2026, 11, 1 + i % 28),
                                                QDateTime(QDate(2026, 11, 1 + i % 28), QTime(8, i % 60), Qt::UTC));
            }
            seat.journal.database().storeAll(records);
            QCOMPARE(seat.journal.database().notices(), QStringList());
        }
        Seat seat(m_indexedUrl, u"seat"_qs);
        JournalDatabase &journal = seat.journal.database();
        JournalFilter filter;
        filter.text = text;
        QStringList expected;
        QStringList all;
        for (const JournalRecord &record : journal.search({}, 1000)) {
            all << record.header.number;
            if (record.searchText().contains(text.toLower()))
                expected << record.header.number;
        }
        QCOMPARE(all.size(), 64);
        QStringList found;
        for (const JournalRecord &record : journal.search(filter, 1000))
            found << record.header.number;
        QCOMPARE(found, expected);
        QCOMPARE(journal.summary(filter).count, expected.size());

        // Both indexes are there, made with the tables.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"indexes"_qs);
        {
            const JournalLocation location = JournalLocation::parse(m_indexedUrl);
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setUserName(location.user);
            db.setDatabaseName(location.database);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"SELECT indexname FROM pg_indexes WHERE tablename = 'receipts' AND indexname LIKE "
                               "'receipts_search_%' ORDER BY indexname"_qs));
            QStringList names;
            while (query.next())
                names << query.value(0).toString();
            QCOMPARE(names, (QStringList{u"receipts_search_chars"_qs, u"receipts_search_trgm"_qs}));
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"indexes"_qs);
    }

    // 票据记录's column sorts give the shared journal the order they give the local one: the same
    // receipts (ties, a receipt without lines, reprints and a void among them), every key, both
    // ways, compared number by number.
    void sortingAgreesWithTheLocalJournal_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        const QList<std::pair<const char *, JournalOrder::Key>> keys{
            {"printed", JournalOrder::Key::PrintTime}, {"date", JournalOrder::Key::InvoiceDate},
            {"number", JournalOrder::Key::Number},     {"customer", JournalOrder::Key::Customer},
            {"item", JournalOrder::Key::FirstItem},    {"total", JournalOrder::Key::Total},
            {"reprints", JournalOrder::Key::Reprints}, {"state", JournalOrder::Key::State}};
        for (const auto &[name, key] : keys) {
            QTest::addRow("%s up", name) << int(key) << true;
            QTest::addRow("%s down", name) << int(key) << false;
        }
    }
    void sortingAgreesWithTheLocalJournal()
    {
        QFETCH(int, key);
        QFETCH(bool, ascending);
        QString &url = m_sortedUrl;
        const QString localUrl = m_sortedLocal.filePath(u"journal.db"_qs);
        if (url.isEmpty()) {
            url = freshDatabase();
            const QStringList customers{u"张三"_qs, u"李四"_qs, u"Acme"_qs, u"acme"_qs, u"王五"_qs, u"𠮷野家"_qs};
            const QStringList items{u"打印纸"_qs, u"墨盒"_qs, u"Paper"_qs, u"碳带"_qs};
            QList<JournalRecord> records;
            for (int i = 0; i < 40; ++i) {
                const QString price = QString::number(i % 5 * 10 + 5); // equal totals
                QList<QStringList> lines{{items[i % items.size()], u"个"_qs, u"1"_qs, price, price}};
                if (i == 17)
                    lines.clear();
                records << JournalTest::receipt(u"%1"_qs.arg(1000 - i * 13, 6, 10, QChar(u'0')),
                                                customers[i % customers.size()], lines, QDate(2026, 10, 1 + i % 7),
                                                QDateTime(QDate(2026, 12, 1), QTime(8, i), Qt::UTC));
            }
            for (const QString &where : {url, localUrl}) {
                JournalDatabase journal(JournalLocation::parse(where));
                journal.open(JournalDatabase::Access::Write);
                journal.storeAll(records);
                for (int i : {3, 3, 8}) // printed again: reprints
                    QCOMPARE(journal.store(JournalTest::printedAgain(records[i], QDateTime(QDate(2026, 12, 2), QTime(9, i), Qt::UTC))),
                             JournalDatabase::Stored::Reprint);
                journal.voidReceipt(records[5].header.number, u"写错了"_qs);
            }
        }
        JournalOrder order;
        order.key = JournalOrder::Key(key);
        order.ascending = ascending;
        const auto numbers = [&](const QString &where) {
            JournalDatabase journal(JournalLocation::parse(where));
            journal.open();
            QStringList result;
            for (const JournalRecord &record : journal.searchSorted({}, order, 1000, 0))
                result << record.header.number;
            return result;
        };
        const QStringList local = numbers(localUrl);
        QCOMPARE(local.size(), 40);
        QCOMPARE(numbers(url), local);
    }

    // A database whose locale gives Chinese no trigrams still finds every receipt, and says why
    // searching is slow there.
    void localeWithoutChineseTrigramsIsTold()
    {
        const QString name = u"clocale%1"_qs.arg(++m_databases);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"admin"_qs);
            db.setHostName(u"127.0.0.1"_qs);
            db.setPort(m_server->port());
            db.setUserName(u"piaoju"_qs);
            db.setDatabaseName(u"postgres"_qs);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY2(query.exec(u"CREATE DATABASE %1 TEMPLATE template0 LC_CTYPE 'C' LC_COLLATE 'C'"_qs.arg(name)),
                     qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(u"admin"_qs);
        Seat seat(u"postgresql://piaoju@127.0.0.1:%1/%2"_qs.arg(m_server->port()).arg(name), u"seat"_qs);
        seat.journal.database().store(JournalTest::receipt(u"0001"_qs, u"张三丰有限公司"_qs));
        const QStringList notices = seat.journal.database().notices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(u"LC_CTYPE=C"_qs) && notices.first().contains(u"initdb --locale=C.UTF-8"_qs),
                 qPrintable(notices.first()));
        JournalFilter filter;
        filter.text = u"三丰有限"_qs;
        QCOMPARE(seat.journal.database().search(filter, 10).size(), 1);
    }

    // A receipt waiting in the outbox goes to the journal it was printed for, never to whichever
    // is set when it is sent; a sync elsewhere says where it waits.
    void outboxKeepsEachReceiptForItsJournal()
    {
        QTemporaryDir dir;
        const QString databasePath = dir.filePath(u"printdb.mdb"_qs);
        const QString awayUrl = u"postgresql://piaoju@127.0.0.1:1/nowhere"_qs;
        Journal away(JournalLocation::parse(awayUrl), databasePath, u"seat"_qs);
        away.database().setConnectTimeout(1);
        for (const QString &number : {u"0001"_qs, u"0002"_qs, u"0003"_qs})
            away.record(JournalTest::receipt(number, u"张三"_qs));

        const QString url = freshDatabase();
        Journal reachable(JournalLocation::parse(url), databasePath, u"seat"_qs);
        // One from an outbox of an older version, which named no journal: for the shared one set.
        reachable.outbox().add(JournalTest::receipt(u"0004"_qs, u"李四"_qs));
        Journal::SyncResult result = reachable.sync();
        QCOMPARE(result.error, QString());
        QCOMPARE(result.sent, 1);
        QCOMPARE(result.pending, 0);
        QCOMPARE(result.elsewhere, (QList<std::pair<QString, int>>{{away.location().display(), 3}}));
        QCOMPARE(reachable.database().summary({}).count, 1);

        Journal local(JournalLocation::besideDatabase(databasePath), databasePath);
        result = local.sync();
        QCOMPARE(result.sent, 0);
        QCOMPARE(result.elsewhere, (QList<std::pair<QString, int>>{{away.location().display(), 3}}));
        QVERIFY(!QFile::exists(dir.filePath(u"journal.db"_qs)));
        QCOMPARE(away.pendingCount(), 3);
    }

    // Reading a database that holds no journal makes nothing in it, whether it is empty or another
    // program's: every read answers as an empty journal. The first receipt issued (or number
    // claimed, so that seats starting together never get the same one) makes the journal, and a
    // reader opened before then reads it.
    void readingMakesNothing_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::newRow("empty") << QStringList();
        QTest::newRow("another program's") << QStringList{u"CREATE TABLE orders (id integer PRIMARY KEY, customer text)"_qs,
                                                          u"INSERT INTO orders VALUES (1, '张三')"_qs};
    }
    void readingMakesNothing()
    {
        QFETCH(QStringList, before);
        const QString url = freshDatabase();
        const QString database = url.section(u'/', -1);
        QCOMPARE(asAdmin(database, before), QString());
        const QString untouched = made(database);

        JournalDatabase reader(JournalLocation::parse(url));
        reader.open();
        QCOMPARE(reader.search({}, 10).size(), 0);
        QCOMPARE(reader.summary({}).count, 0);
        QCOMPARE(reader.forEach({}, [](const JournalRecord &) {}), 0);
        QCOMPARE(reader.customers(u"张"_qs, 5), QStringList());
        QCOMPARE(reader.items(u"打"_qs, 5), QStringList());
        QVERIFY(!reader.addressOf(u"张三"_qs));
        QVERIFY(!reader.itemDefaults(u"打印纸"_qs));
        QVERIFY(!reader.receipt(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QVERIFY(!reader.numberHeldByOther(u"0001"_qs, u"x"_qs));
        QVERIFY_THROWS_EXCEPTION(Error, reader.voidReceipt(u"0001"_qs, u"写错了"_qs));
        QCOMPARE(made(database), untouched);
        // A server that goes away meanwhile is told, not read as an empty journal.
        QCOMPARE(asAdmin(u"postgres"_qs, {u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                          "WHERE datname = '%1'"_qs.arg(database)}),
                 QString());
        QVERIFY_THROWS_EXCEPTION(Error, reader.summary({}));

        Seat seat(url, u"seat"_qs);
        seat.journal.database().store(JournalTest::receipt(u"0001"_qs, u"张三"_qs));
        QVERIFY(made(database).contains(u"receipts"_qs));
        QCOMPARE(reader.summary({}).count, 1);
        QCOMPARE(reader.customers(u"张"_qs, 5), QStringList{u"张三"_qs});
    }

    // Where the journal's role may not add pg_trgm (no CREATE on the database), the journal still
    // takes receipts, every search still finds them by reading, and the notice names the extension.
    void withoutTrigramsSearchesRead()
    {
        const QString url = freshDatabase();
        const QString database = url.section(u'/', -1);
        QCOMPARE(asAdmin(database, {u"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'clerk') "
                                    "THEN CREATE ROLE clerk LOGIN; END IF; END $$"_qs,
                                    u"REVOKE CREATE ON DATABASE %1 FROM PUBLIC"_qs.arg(database),
                                    u"GRANT USAGE, CREATE ON SCHEMA public TO clerk"_qs}),
                 QString());
        const QString clerkUrl = u"postgresql://clerk@127.0.0.1:%1/%2"_qs.arg(m_server->port()).arg(database);
        Seat seat(clerkUrl, u"seat"_qs);
        QList<JournalRecord> records;
        for (const QString &customer : {u"张三丰"_qs, u"杭州有限公司"_qs, u"李四"_qs})
            records << JournalTest::receipt(u"00%1"_qs.arg(records.size() + 1), customer);
        seat.journal.database().storeAll(records);
        QVERIFY(!made(database).contains(u"pg_trgm"_qs));
        const QStringList notices = seat.journal.database().notices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().contains(u"pg_trgm"_qs) && notices.front().contains(u"CREATE EXTENSION"_qs),
                 qPrintable(notices.front()));
        const QList<std::pair<QString, int>> searches{{u"张三丰"_qs, 1}, {u"三丰"_qs, 1}, {u"有限公司"_qs, 1},
                                                      {u"李"_qs, 1}, {u"002"_qs, 1}, {u"王"_qs, 0}};
        for (const auto &[text, found] : searches) {
            JournalFilter filter;
            filter.text = text;
            QVERIFY2(seat.journal.database().search(filter, 10).size() == found, qPrintable(text));
            QCOMPARE(seat.journal.database().summary(filter).count, found);
        }
    }

    void fourSeatsAtOnce()
    {
        const QString url = freshDatabase();
        const Run run = printConcurrently(url);
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.printedIds.size(), Seats * PerSeat);
        QCOMPARE(run.proposals.size(), Seats * PerSeat);
        QCOMPARE(duplicates(run.proposals), QStringList());
        const ServerContents server = contents(url);
        QCOMPARE(server.ids.size(), Seats * PerSeat);
        QCOMPARE(QSet<QString>(server.ids.begin(), server.ids.end()),
                 QSet<QString>(run.printedIds.begin(), run.printedIds.end()));
        QCOMPARE(duplicates(server.numbers), QStringList());
    }

    void serverStoppedHalfway()
    {
        const QString url = freshDatabase();
        QString stopError = u"not stopped"_qs, startError = u"not started"_qs;
        const Run run = printConcurrently(
            url, [&] { m_server->stop(&stopError) ? stopError.clear() : void(); },
            [&] { m_server->start(&startError) ? startError.clear() : void(); });
        QCOMPARE(stopError, QString());
        QCOMPARE(startError, QString());
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.printedIds.size(), Seats * PerSeat);
        QCOMPARE(duplicates(run.proposals), QStringList());
        const ServerContents server = contents(url);
        QCOMPARE(server.ids.size(), Seats * PerSeat);
        QCOMPARE(QSet<QString>(server.ids.begin(), server.ids.end()),
                 QSet<QString>(run.printedIds.begin(), run.printedIds.end()));
    }
};

QTEST_GUILESS_MAIN(TestJournalShared)
#include "tst_journalshared.moc"

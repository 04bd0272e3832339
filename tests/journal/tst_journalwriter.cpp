#include "journal/journal.h"
#include "journal/journalwriter.h"
#include "journaltesthelpers.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Issued receipts written on the journal's own thread: durable when the wait ends, in order, all
// of them by the time the writer ends, a failure told and not taken for success, the waiting
// thread's events served meanwhile, and the reading side sees what was written.
class TestJournalWriter : public QObject
{
    Q_OBJECT

private:
    static QList<JournalRecord> numbered(int first, int count)
    {
        QList<JournalRecord> records;
        for (int i = first; i < first + count; ++i)
            records << JournalTest::receipt(u"%1"_qs.arg(i, 6, 10, QChar(u'0')), u"顾客 %1"_qs.arg(i));
        return records;
    }
    // The receipts' numbers in journal.db, by SQLite directly, in the order they went in.
    static QStringList numbersIn(const QString &path)
    {
        QStringList numbers;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"check"_qs);
            db.setDatabaseName(path);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_qs);
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(u"SELECT number FROM receipts ORDER BY rowid"_qs);
                while (query.next())
                    numbers << query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u"check"_qs);
        return numbers;
    }

private Q_SLOTS:
    void closingWaitsForEveryWrite()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        QStringList expected;
        {
            JournalWriter writer(JournalLocation::besideDatabase(db), db);
            // Handed over without waiting, one at a time and as a batch: the writer's end waits.
            for (const JournalRecord &record : numbered(1, 30)) {
                writer.write({record});
                expected << record.header.number;
            }
            writer.write(numbered(31, 20));
        }
        for (const JournalRecord &record : numbered(31, 20))
            expected << record.header.number;
        QCOMPARE(numbersIn(dir.filePath(u"journal.db"_qs)), expected);
    }

    // While the journal is held by another writer the entry waits; the waiting thread goes on
    // serving its events (here: the timer that lets the other writer go), and the entry is there
    // once the wait ends.
    void waitingServesEvents()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        JournalWriter writer(JournalLocation::besideDatabase(db), db);
        QVERIFY(JournalWriter::await(writer.write(numbered(1, 1))).error.isEmpty());

        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"other"_qs);
        other.setDatabaseName(dir.filePath(u"journal.db"_qs));
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY2(hold.exec(u"BEGIN IMMEDIATE"_qs), qPrintable(hold.lastError().text()));
        bool released = false;
        QTimer::singleShot(400, [&] {
            released = true;
            QSqlQuery(other).exec(u"COMMIT"_qs);
        });
        QList<bool> shown;
        const JournalWriter::Outcome outcome = JournalWriter::await(writer.write(numbered(2, 1)),
                                                                    [&](bool waiting) { shown << waiting; });
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QVERIFY(released);
        QCOMPARE(shown, (QList<bool>{true, false}));
        QCOMPARE(numbersIn(dir.filePath(u"journal.db"_qs)), (QStringList{u"000001"_qs, u"000002"_qs}));
        hold = QSqlQuery();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"other"_qs);
    }

    // A journal that cannot take the entry says so, and nothing is taken for written; once mended,
    // the next entry goes in.
    void failureIsToldAndMendedJournalTakesTheNext()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        QVERIFY(QDir(dir.path()).mkdir(u"journal.db"_qs));
        JournalWriter writer(JournalLocation::besideDatabase(db), db);
        JournalWriter::Outcome outcome = JournalWriter::await(writer.write(numbered(1, 1)));
        QVERIFY2(outcome.error.contains(u"journal.db"_qs), qPrintable(outcome.error));

        // Another program's file in its place is not written into either.
        QVERIFY(QDir(dir.path()).rmdir(u"journal.db"_qs));
        {
            QFile foreign(dir.filePath(u"journal.db"_qs));
            QVERIFY(foreign.open(QIODevice::WriteOnly));
            foreign.write("not a journal\n");
        }
        outcome = JournalWriter::await(writer.write(numbered(2, 1)));
        QVERIFY(!outcome.error.isEmpty());
        QFile foreign(dir.filePath(u"journal.db"_qs));
        QVERIFY(foreign.open(QIODevice::ReadOnly));
        QCOMPARE(foreign.readAll(), QByteArray("not a journal\n"));
        foreign.close();

        QVERIFY(QFile::remove(dir.filePath(u"journal.db"_qs)));
        outcome = JournalWriter::await(writer.write(numbered(3, 1)));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(numbersIn(dir.filePath(u"journal.db"_qs)), QStringList{u"000003"_qs});
    }

    // A shared journal's entries go into the outbox, durable there without the server.
    void sharedJournalWritesIntoTheOutbox()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const JournalLocation away = JournalLocation::parse(u"postgresql://piaoju@127.0.0.1:1/nowhere"_qs);
        JournalWriter writer(away, db);
        JournalWriter::Outcome outcome = JournalWriter::await(writer.write(numbered(1, 2)));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.pending, 2);
        outcome = JournalWriter::await(writer.write(numbered(3, 1)));
        QCOMPARE(outcome.pending, 3);
        Journal reader(away, db);
        QCOMPARE(reader.pendingCount(), 3);
        QVERIFY(!QFile::exists(dir.filePath(u"journal.db"_qs)));
    }

    // The reading connection was opened before the first receipt made the journal file: it reads
    // the journal once there is one, not its empty stand-in.
    void readerSeesTheFirstEntry()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        Journal journal(Journal::locationFor({}, db), db);
        QCOMPARE(journal.database().summary({}).count, 0);
        QVERIFY(!QFile::exists(dir.filePath(u"journal.db"_qs)));
        JournalWriter writer(journal.location(), db);
        QVERIFY(JournalWriter::await(writer.write(numbered(7, 1))).error.isEmpty());
        QCOMPARE(journal.database().summary({}).count, 1);
        QCOMPARE(journal.database().customers(u"顾客"_qs, 5), QStringList{u"顾客 7"_qs});
    }
};

QTEST_GUILESS_MAIN(TestJournalWriter)
#include "tst_journalwriter.moc"

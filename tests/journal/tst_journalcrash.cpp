#include "printqueue.h"

#include "journal/journal.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cups/cups.h>

// piaoju-cli print and batch killed (SIGKILL) at random moments, each time a new receipt: the
// receipt database, the journal and its outbox stay whole, and every receipt whose job reached the
// printer system (the CUPS job list of the "PDF" queue) is in the journal or its outbox exactly once.
class TestJournalCrash : public QObject
{
    Q_OBJECT

private:
    static constexpr int Kills = 10;

    QTemporaryDir m_dir;
    QString m_marker;
    QString m_template;

    static QByteArray receiptJson(const QString &number, int price)
    {
        return QJsonDocument(QJsonObject{
            {u"开票时间"_qs, u"2026-12-13"_qs}, {u"发票号码"_qs, number}, {u"顾客名称"_qs, u"顾客"_qs + number},
            {u"items"_qs, QJsonArray{QJsonObject{{u"项目"_qs, u"墨盒"_qs}, {u"单位"_qs, u"个"_qs},
                                                  {u"数量"_qs, u"1"_qs}, {u"单价"_qs, QString::number(price)}}}}})
            .toJson(QJsonDocument::Compact);
    }

    static int run(const QStringList &arguments, const QByteArray &input = {}, QString *err = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
        process.waitForStarted();
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        if (err)
            *err = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs the command and kills it after a random time up to a little beyond how long it takes
    // unkilled (`typicalMs`); returns whether it was killed before it ended.
    static bool runAndKill(const QStringList &arguments, qint64 typicalMs)
    {
        const int after = int(QRandomGenerator::global()->bounded(typicalMs * 6 / 5 + 1));
        QProcess process;
        process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
        if (!process.waitForStarted())
            return false;
        const bool ended = process.waitForFinished(after);
        if (!ended)
            process.kill(); // SIGKILL
        process.waitForFinished(30000);
        return !ended;
    }

    // The titles of every job the PDF queue has had (pending, done, aborted alike) with the marker.
    QStringList jobTitles() const
    {
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "PDF", 0, CUPS_WHICHJOBS_ALL);
        QStringList titles;
        for (int i = 0; i < count; ++i) {
            const QString title = QString::fromUtf8(jobs[i].title);
            if (title.contains(m_marker))
                titles << title;
        }
        cupsFreeJobs(count, jobs);
        return titles;
    }

    // How many times each receipt number is in the journal and the outbox (each print counts:
    // a receipt, or a reprint of one).
    static QHash<QString, int> journaled(const QString &databasePath, const QString &url)
    {
        QHash<QString, int> times;
        Journal journal(Journal::locationFor(url, databasePath), databasePath);
        if (!journal.isShared()) {
            journal.database().forEach({}, [&](const JournalRecord &record) {
                times[record.header.number] += 1 + record.reprintCount;
            });
        } else {
            for (const JournalRecord &record : journal.outbox().pending(100000, journal.location().display()))
                times[record.header.number] += 1;
        }
        return times;
    }

    static QString integrity(const QString &path)
    {
        if (!QFileInfo::exists(path))
            return u"ok"_qs;
        QString result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"integrity"_qs);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(u"PRAGMA integrity_check"_qs) && query.next())
                    result = query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u"integrity"_qs);
        return result;
    }

    // `receiptsOfJob`: the receipt numbers of each job, by a text its title holds.
    void checkAfterKills(const QString &db, const QString &url, const QMap<QString, QStringList> &receiptsOfJob)
    {
        const QString folder = QFileInfo(db).path();
        for (const QString &file : {db, folder + u"/journal.db"_qs, folder + u"/journal-outbox.db"_qs})
            QCOMPARE(integrity(file), u"ok"_qs);
        const QHash<QString, int> times = journaled(db, url);
        const QStringList titles = jobTitles();
        int reached = 0;
        for (auto it = receiptsOfJob.begin(); it != receiptsOfJob.end(); ++it) {
            const bool jobThere = std::any_of(titles.begin(), titles.end(),
                                              [&](const QString &title) { return title.contains(it.key()); });
            if (!jobThere)
                continue;
            ++reached;
            for (const QString &number : it.value())
                QVERIFY2(times.value(number) == 1, qPrintable(u"%1 reached the printer and is journaled %2 times"_qs
                                                                  .arg(number).arg(times.value(number))));
        }
        // The unkilled run's job at least.
        QVERIFY(reached >= 1);
        qInfo("%d of %lld jobs reached the printer", reached, qlonglong(receiptsOfJob.size()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        m_marker = u"piaoju-crash-%1"_qs.arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        m_template = m_dir.filePath(m_marker + u".fr3"_qs);
        QVERIFY(QFile::copy(QStringLiteral(PIAOJU_TEMPLATE), m_template));
    }

    void printKilled_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("journal.db") << QString();
        // Nothing listens there: each receipt waits in the outbox.
        QTest::newRow("outbox") << u"postgresql://piaoju@127.0.0.1:1/away"_qs;
    }
    void printKilled()
    {
        QFETCH(QString, url);
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        QStringList print{u"print"_qs, u"--db"_qs, db, u"--template"_qs, m_template, u"--printer"_qs, u"PDF"_qs};
        if (!url.isEmpty())
            print << u"--journal"_qs << url;
        // Job titles carry the receipt number: each print a number of its own.
        const int base = url.isEmpty() ? 100000 : 200000;
        QMap<QString, QStringList> receiptsOfJob;
        qint64 typical = 0;
        for (int i = 0; i <= Kills; ++i) {
            const QString number = QString::number(base + i);
            QString err;
            QCOMPARE(run({u"store"_qs, db}, receiptJson(number, 10 + i), &err), 0);
            receiptsOfJob.insert(u"票据 "_qs + number, {number});
            if (i == 0) {
                QElapsedTimer timer;
                timer.start();
                QVERIFY2(run(print, {}, &err) == 0, qPrintable(err));
                typical = timer.elapsed();
            } else {
                runAndKill(print, typical);
            }
        }
        checkAfterKills(db, url, receiptsOfJob);
    }

    void batchKilled()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        QMap<QString, QStringList> receiptsOfJob;
        qint64 typical = 0;
        for (int i = 0; i <= Kills; ++i) {
            // The job is named by the batch file.
            const QString name = u"%1-%2.jsonl"_qs.arg(m_marker).arg(i);
            QByteArray lines;
            QStringList numbers;
            for (int r = 0; r < 3; ++r) {
                numbers << QString::number(300000 + i * 10 + r);
                lines += receiptJson(numbers.last(), 5 + r) + '\n';
            }
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lines);
            file.close();
            receiptsOfJob.insert(name, numbers);
            const QStringList batch{u"batch"_qs, file.fileName(), u"--db"_qs, db, u"--template"_qs, m_template,
                                    u"--printer"_qs, u"PDF"_qs};
            if (i == 0) {
                QElapsedTimer timer;
                timer.start();
                QString err;
                QVERIFY2(run(batch, {}, &err) == 0, qPrintable(err));
                typical = timer.elapsed();
            } else {
                runAndKill(batch, typical);
            }
        }
        checkAfterKills(db, {}, receiptsOfJob);
    }
};

QTEST_MAIN(TestJournalCrash)
#include "tst_journalcrash.moc"

/*
 * Checks, by running the piaoju-cli binary as a child process, which files it accepts as a journal
 * and when it creates one. Candidate files are built with the sqlite3 tool or QFile, and a refused
 * file must keep the same SHA-256 digest and gain no SQLite sidecar files. Each test first stores
 * a receipt so the receipt database exists, then points list, export, render or sync at the
 * journal. The cases cover files that are not journals, reading where nothing was issued, marking
 * an unmarked earlier journal at its first write, and paging through 1,200 receipts whose keys
 * have irregular forms.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Reading a journal never writes into a file that is not one, and a journal is made only when a
// receipt is issued, only as a new file. The files here come from other hands: the sqlite3 tool,
// the receipt database piaoju-cli store makes, an empty file.
class TestJournalFiles : public QObject
{
    Q_OBJECT

private:
    // Output of one CLI run; exitCode is -1 when the process crashed instead of exiting.
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    // Feeds input on stdin and then closes the channel, so a command reading "-" sees end of
    // input; waits at most 60 seconds.
    static Result cli(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    // Runs the sqlite3 tool with the file and the SQL as arguments, which creates the file if it
    // does not exist. Its exit status is not checked, and the trimmed stdout lets one-value
    // queries compare as plain strings such as "1".
    static QString sqlite(const QString &path, const QString &sql)
    {
        QProcess process;
        process.start(u"sqlite3"_qs, {path, sql});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // A file that cannot be opened yields the 7-byte "missing" instead of a 32-byte hash, so a
    // deleted file never matches its earlier digest.
    static QByteArray digest(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray("missing");
    }
    // One receipt numbered 0001 with a single line of 2 at price 5, used to fill the receipt
    // database and as render input.
    static QByteArray receiptJson() { return R"({"发票号码": "0001", "顾客名称": "张三", "items": [{"项目": "纸", "数量": "2", "单价": "5"}]})"; }

    // The tables a journal of the first version held, as that version wrote them.
    static QString earlierJournalSchema()
    {
        // Every %1 in the schema is replaced by this column type through the arg call at the end.
        // The one seeded receipt, 0007 with total 12, has no receipt_lines rows.
        const QString t = u"TEXT NOT NULL DEFAULT ''"_qs;
        return u"CREATE TABLE journal_meta (key %1 PRIMARY KEY, value %1);"
               "CREATE TABLE receipts (id %1 PRIMARY KEY, fingerprint %1 UNIQUE, invoice_date %1, category %1, "
               "number %1, customer %1, address %1, capitals %1, issuer %1, payee %1, remark %1, total %1, "
               "total_value REAL NOT NULL DEFAULT 0, printed_at %1, host %1, user_name %1, search_text %1);"
               "CREATE TABLE receipt_lines (receipt_id %1, line_no INTEGER NOT NULL, item %1, unit %1, "
               "quantity %1, price %1, amount %1, PRIMARY KEY (receipt_id, line_no));"
               "CREATE TABLE reprints (id %1 PRIMARY KEY, receipt_id %1, printed_at %1, host %1, user_name %1);"
               "CREATE TABLE customers (name %1 PRIMARY KEY, address %1, last_used %1);"
               "CREATE TABLE items (name %1 PRIMARY KEY, unit %1, price %1, last_used %1);"
               "CREATE TABLE number_claims (number %1 PRIMARY KEY, seat %1, claimed_at %1);"
               "CREATE INDEX receipts_printed ON receipts (printed_at, id);"
               "CREATE INDEX receipts_date ON receipts (invoice_date);"
               "CREATE INDEX receipts_number ON receipts (number);"
               "CREATE INDEX reprints_receipt ON reprints (receipt_id);"
               "CREATE VIRTUAL TABLE receipts_text USING fts5(search_text, content='', tokenize='trigram');"
               "INSERT INTO journal_meta VALUES ('schema_version', '1');"
               "INSERT INTO receipts (id, fingerprint, invoice_date, number, customer, total, total_value, "
               "printed_at, search_text) VALUES ('0b5c2a4e-0000-4000-8000-000000000001', 'f1', '2024-01-05', "
               "'0007', '老顾客', '12', 12, '2024-01-05T02:00:00.000Z', '老顾客 0007');"_qs.arg(t);
    }

private Q_SLOTS:
    // Skipping in initTestCase skips every test of the class, including the empty and text file
    // rows that do not use sqlite3.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"sqlite3"_qs).isEmpty())
            QSKIP("the sqlite3 tool is not installed");
    }

    // Each file is offered as the journal to every command that reads or writes one; each is
    // refused by name and stays byte for byte as it was, with no log files beside it.
    void refusesFilesThatAreNoJournal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command");
        // Six kinds times three commands give 18 data rows.
        for (const QString &kind : {u"receipt database"_qs, u"other program's database"_qs, u"empty file"_qs,
                                   u"text file"_qs, u"earlier journal with a table of another"_qs,
                                   u"marked journal changed by another"_qs}) {
            for (const QString &command : {u"list"_qs, u"export"_qs, u"render"_qs}) {
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(command)) << kind << command;
            }
        }
    }
    void refusesFilesThatAreNoJournal()
    {
        QFETCH(QString, kind);
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        // The receipt database must open without error, so any refusal comes from the journal
        // argument.
        QCOMPARE(cli({u"store"_qs, db}, receiptJson()).exitCode, 0);
        // Every kind except "receipt database" writes its file at other.db.
        QString target = dir.filePath(u"other.db"_qs);
        if (kind == u"receipt database"_qs) {
            target = db;
        } else if (kind == u"other program's database"_qs) {
            sqlite(target, u"CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) VALUES ('x');"_qs);
        } else if (kind == u"empty file"_qs) {
            // Opening for writing creates a zero-length file, which is closed when QFile leaves
            // scope.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == u"text file"_qs) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("journal.db is not this\n");
        } else if (kind == u"earlier journal with a table of another"_qs) {
            // The first version's tables plus one more table, so the file is not exactly an
            // earlier journal.
            sqlite(target, earlierJournalSchema() + u"CREATE TABLE notes (body TEXT);"_qs);
        } else {
            sqlite(target, u"PRAGMA application_id = 1347504689;"_qs + earlierJournalSchema()
                               + u"ALTER TABLE receipts ADD COLUMN extra TEXT;"_qs);
        }
        QVERIFY(QFileInfo::exists(target));
        // The hash is taken after the file is fully written and closed, so only the CLI can change
        // it.
        const QByteArray before = digest(target);

        Result result;
        // render reads the receipt JSON from stdin because its --json argument is "-".
        if (command == u"list"_qs)
            result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db, u"--journal"_qs, target});
        else if (command == u"export"_qs)
            result = cli({u"journal"_qs, u"export"_qs, u"--db"_qs, db, u"--journal"_qs, target, u"--csv"_qs,
                          dir.filePath(u"out.csv"_qs)});
        else
            result = cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--journal"_qs, target, u"--out"_qs,
                          dir.filePath(u"out.pdf"_qs)}, receiptJson());
        QVERIFY2(result.exitCode != 0, qPrintable(result.out));
        // The path is compared in native separators because the message is expected to show it
        // that way.
        QVERIFY2(result.err.contains(QDir::toNativeSeparators(target)), qPrintable(result.err));
        QVERIFY2(result.err.contains(u"票据记录"_qs), qPrintable(result.err));
        QCOMPARE(digest(target), before);
        // SQLite's write-ahead log and rollback journal would appear beside the file if it had
        // been opened for writing.
        QVERIFY(!QFileInfo::exists(target + u"-wal"_qs));
        QVERIFY(!QFileInfo::exists(target + u"-journal"_qs));
        if (target != db) // the receipt database still takes a receipt
            QCOMPARE(cli({u"store"_qs, db}, receiptJson()).exitCode, 0);
    }

    // Listing, exporting and syncing where nothing was issued yet make no journal.
    void readingMakesNoJournal()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        QCOMPARE(cli({u"store"_qs, db}, receiptJson()).exitCode, 0);
        Result result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db});
        QCOMPARE(result.exitCode, 0);
        // The closing line reports a count of 0 when no journal exists.
        QVERIFY2(result.out.contains(u"共 0 张"_qs), qPrintable(result.out));
        QCOMPARE(cli({u"journal"_qs, u"export"_qs, u"--db"_qs, db, u"--csv"_qs, dir.filePath(u"out.csv"_qs)}).exitCode, 0);
        QCOMPARE(cli({u"journal"_qs, u"sync"_qs, u"--db"_qs, db}).exitCode, 0);
        // Hidden and System are included so dotfiles or sidecars also count; any journal file
        // would break the expected two names.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{u"out.csv"_qs, u"printdb.mdb"_qs}));

        // Issuing a receipt makes it, marked as a journal.
        result = cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, dir.filePath(u"r.pdf"_qs)},
                     receiptJson());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The journal the CLI created carries the application_id mark.
        QCOMPARE(sqlite(dir.filePath(u"journal.db"_qs), u"PRAGMA application_id;"_qs), u"1347504689"_qs);
        QCOMPARE(sqlite(dir.filePath(u"journal.db"_qs), u"SELECT count(*) FROM receipts;"_qs), u"1"_qs);
    }

    // A journal an earlier version wrote (no mark, exactly its tables) is read as it is and marked
    // at its first write.
    void earlierJournalIsMarkedAtItsFirstWrite()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString journal = dir.filePath(u"journal.db"_qs);
        QCOMPARE(cli({u"store"_qs, db}, receiptJson()).exitCode, 0);
        // Made without an application_id, holding exactly the first version's tables and its one
        // seeded receipt.
        sqlite(journal, earlierJournalSchema());
        const QByteArray before = digest(journal);

        Result result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(u"老顾客"_qs), qPrintable(result.out));
        // Listing reads the unmarked journal without changing a byte.
        QCOMPARE(digest(journal), before);

        result = cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, dir.filePath(u"r.pdf"_qs)},
                     receiptJson());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The first write adds the mark to the existing file.
        QCOMPARE(sqlite(journal, u"PRAGMA application_id;"_qs), u"1347504689"_qs);
        result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db});
        // Two receipts: the seeded 0007 plus the one just rendered.
        QVERIFY2(result.out.contains(u"共 2 张"_qs), qPrintable(result.out));
    }

    // Another program wrote the keys in other forms: upper-case ids, times without "T" and
    // milliseconds, many receipts at the same second. List and export page through all of them
    // once each and end; every receipt keeps its item lines.
    void listEndsOnKeysWrittenByAnotherHand()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString journal = dir.filePath(u"journal.db"_qs);
        QCOMPARE(cli({u"store"_qs, db}, receiptJson()).exitCode, 0);
        // 1,200 receipts (more than two pages), 400 of them at each of three seconds.
        sqlite(journal, u"PRAGMA application_id = 1347504689;"_qs + earlierJournalSchema()
                            + u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                              "INSERT INTO receipts (id, fingerprint, invoice_date, number, customer, total, total_value, "
                              "printed_at, search_text) SELECT printf('%08X-AAAA-4BBB-8CCC-%012X', i, i), 'fp' || i, "
                              "'2024-01-05', printf('%06d', i), '顾客' || i, '1', 1, "
                              "printf('2024-01-05 10:00:%02d', i % 3), '顾客' || i FROM n;"
                              "INSERT INTO receipt_lines SELECT id, 1, '项目' || number, '个', '1', '1', '1' FROM receipts "
                              "WHERE number <> '0007';"_qs);
        // 1,200 generated receipts plus the seeded 0007.
        QCOMPARE(sqlite(journal, u"SELECT count(*) FROM receipts;"_qs), u"1201"_qs);

        Result result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db, u"--json"_qs});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // With --json, each receipt is printed as one JSON line.
        QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1201);
        lines.removeDuplicates();
        // The count staying at 1201 after removing duplicates shows that no receipt was printed
        // twice, and the count itself shows that none was skipped.
        QCOMPARE(lines.size(), 1201);
        // Numbers 000001 to 000999 give item names that start with 项目000, 999 in all. From 001000
        // on the prefix differs, and 0007 has no lines.
        QVERIFY2(lines.filter(u"\"项目\":\"项目000"_qs).size() == 999, qPrintable(lines.first()));
        result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db});
        // Sum: 1,200 receipts at 1 plus the seeded 12 give 1212.00.
        QVERIFY2(result.out.endsWith(u"共 1201 张，合计 1212.00\n"_qs), qPrintable(result.out.right(80)));

        const QString csv = dir.filePath(u"all.csv"_qs);
        result = cli({u"journal"_qs, u"export"_qs, u"--db"_qs, db, u"--csv"_qs, csv});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 1202); // caption and each receipt once
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestJournalFiles)
#include "tst_journalfiles.moc"

/*
 * Drives the built piaoju-cli binary as a child process and checks its journal behaviour from
 * outside. All slots share one temporary folder: initTestCase issues three receipts through
 * render, plus one reprint, and later slots list, filter and export them. Slot order therefore
 * matters, and the journal must still hold exactly those three receipts when the last test runs.
 * cli feeds standard input and collects the exit code and both output streams; store and
 * listedNumbers wrap it to issue a receipt and to read back the receipt numbers a journal list
 * prints. Bad input and unsafe export targets are judged by exit code, error text and unchanged
 * files.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// piaoju-cli render --json keeps each receipt it writes out in the journal; journal list and
// export read it back, and write nothing but the file they are asked for.
class TestJournalCommand : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test run; the receipt database, the journal.db beside it, the exports
    // and the special files of the last test all sit here.
    QTemporaryDir m_dir;
    QString dbPath() const { return m_dir.filePath(u"printdb.mdb"_qs); }
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // exitCode is -1 when the process did not end normally (crashed or killed), so a crash never
    // equals an expected code.
    struct Result
    {
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    Result cli(const QStringList &arguments, const QByteArray &input = {})
    {
        // Input is written and the write channel closed before waiting, so a command reading from
        // "-" gets its whole input followed by end of input.
        QProcess process;
        process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // Issues one receipt with a single item of quantity 1, so its total equals the price; extra
    // arguments are appended to render, for example --journal to pick another journal.
    void store(const QString &date, const QString &number, const QString &customer, const QString &price,
               const QStringList &extra = {})
    {
        const QByteArray json = QJsonDocument(QJsonObject{
            {u"开票时间"_qs, date}, {u"发票号码"_qs, number}, {u"顾客名称"_qs, customer},
            {u"items"_qs, QJsonArray{QJsonObject{{u"项目"_qs, u"墨盒"_qs}, {u"单位"_qs, u"个"_qs},
                                                  {u"数量"_qs, u"1"_qs}, {u"单价"_qs, price}}}}}).toJson();
        // Writing the receipt out for the customer issues it: render --json keeps it in the journal.
        const Result result = cli(QStringList{u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, dbPath(), u"--out"_qs,
                                              m_dir.filePath(u"issued.pdf"_qs)} + extra, json);
        QVERIFY2(result.exitCode == 0, result.err.constData());
    }
    // journal list --json prints one JSON object per line; the final line end leaves an empty
    // piece after the split, which is skipped. Numbers come back in list order, newest print
    // first.
    QStringList listedNumbers(const QStringList &filters)
    {
        const Result result = cli(QStringList{u"journal"_qs, u"list"_qs, u"--db"_qs, dbPath(), u"--json"_qs} + filters);
        QStringList numbers;
        for (const QByteArray &line : result.out.split('\n')) {
            if (!line.isEmpty())
                numbers << QJsonDocument::fromJson(line).object().value(u"发票号码"_qs).toString();
        }
        return numbers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Three receipts on distinct dates, with totals 10, 200 and 35.5, and with customer names
        // sharing 张三; the filter and export cases select from these.
        store(u"2026-11-01"_qs, u"0001"_qs, u"张三"_qs, u"10"_qs);
        store(u"2026-11-15"_qs, u"0002"_qs, u"李四"_qs, u"200"_qs);
        store(u"2026-11-30"_qs, u"0003"_qs, u"张三丰"_qs, u"35.5"_qs);
        // The same receipt again: a reprint, not a fourth receipt.
        store(u"2026-11-30"_qs, u"0003"_qs, u"张三丰"_qs, u"35.5"_qs);
        // The journal is created in the same folder as the receipt database.
        QVERIFY(QFile::exists(m_dir.filePath(u"journal.db"_qs)));
    }

    void listJson()
    {
        const Result result = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, dbPath(), u"--json"_qs});
        QCOMPARE(result.exitCode, 0);
        // trimmed drops the final line end so the split gives one piece per receipt; four renders
        // give three lines because the repeat counts as a reprint.
        const QList<QByteArray> lines = result.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        // 0003 was printed last, so it comes first; its reprints value of 1 is the repeated
        // render.
        const QJsonObject newest = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(newest.value(u"顾客名称"_qs).toString(), u"张三丰"_qs);
        QCOMPARE(newest.value(u"小写金额"_qs).toString(), u"35.5"_qs);
        QCOMPARE(newest.value(u"大写金额"_qs).toString(), u"叁拾伍圆伍角"_qs);
        QCOMPARE(newest.value(u"reprints"_qs).toInt(), 1);
        QCOMPARE(newest.value(u"items"_qs).toArray().at(0).toObject().value(u"金额"_qs).toString(), u"35.5"_qs);
        QVERIFY(!newest.value(u"id"_qs).toString().isEmpty());
        QVERIFY(!newest.value(u"printedAt"_qs).toString().isEmpty());
    }

    void listFilters_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("numbers");
        // Order is newest print first. "from" 11-15 keeps 11-15 itself and "to" 11-14 keeps only
        // 11-01, so both date bounds are inclusive. 张三 also matches 张三丰 as part of the name. Of
        // the totals 10, 200 and 35.5, only 35.5 lies in 20..100.
        QTest::newRow("all") << QStringList{} << QStringList{u"0003"_qs, u"0002"_qs, u"0001"_qs};
        QTest::newRow("from") << QStringList{u"--from"_qs, u"2026-11-15"_qs} << QStringList{u"0003"_qs, u"0002"_qs};
        QTest::newRow("to") << QStringList{u"--to"_qs, u"2026-11-14"_qs} << QStringList{u"0001"_qs};
        QTest::newRow("search") << QStringList{u"--search"_qs, u"张三"_qs} << QStringList{u"0003"_qs, u"0001"_qs};
        QTest::newRow("amounts") << QStringList{u"--min"_qs, u"20"_qs, u"--max"_qs, u"100"_qs}
                                 << QStringList{u"0003"_qs};
        // What a scanner types from a receipt's code: the number standing in it as a whole word.
        QTest::newRow("scanned link") << QStringList{u"--search"_qs, u"https://fp.example.cn/verify?no=0002&total=200"_qs}
                                      << QStringList{u"0002"_qs};
        // In the link, 0002 sits between "=" and "&"; in this text, 0001 sits between a space and
        // "，". Both count as whole words, while X0002 below has a letter joined to it and matches
        // nothing.
        QTest::newRow("scanned text") << QStringList{u"--search"_qs, u"票据号码 0001，金额 10.00 元"_qs}
                                      << QStringList{u"0001"_qs};
        QTest::newRow("number inside a longer word") << QStringList{u"--search"_qs, u"no=X0002"_qs}
                                                     << QStringList{};
    }
    void listFilters()
    {
        QFETCH(QStringList, filters);
        // QTEST compares the listed numbers with the row's "numbers" column.
        QTEST(listedNumbers(filters), "numbers");
    }

    void exportCsv()
    {
        const QString csv = m_dir.filePath(u"out.csv"_qs);
        // Export takes the same filters as list; 张三 picks 0001 and 0003.
        const Result result = cli({u"journal"_qs, u"export"_qs, u"--db"_qs, dbPath(), u"--csv"_qs, csv,
                                   u"--search"_qs, u"张三"_qs});
        QCOMPARE(result.exitCode, 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with the three-byte UTF-8 byte order mark, which mid(3) strips before
        // the rows are split.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Rows end in CR LF, so splitting on LF leaves a CR at the end of each row, as the caption
        // comparison below shows.
        const QList<QByteArray> lines = bytes.mid(3).split('\n');
        QCOMPARE(lines.size(), 4); // caption, two receipts, nothing after the last line end
        QVERIFY(lines[0].startsWith("开票时间,发票号码,"));
        // The caption row other programs read the file by.
        QCOMPARE(lines[0], QByteArray("开票时间,发票号码,行业分类,顾客名称,地址,项目,小写金额,大写金额,"
                                      "开票人,收款人,备注,打印时间,重印次数,id\r"));
        // Rows are newest first; the third column, 行业分类, is empty for these receipts.
        QVERIFY(lines[1].startsWith("2026-11-30,0003,,张三丰,"));
        QVERIFY(lines[2].startsWith("2026-11-01,0001,,张三,"));
    }

    void refusesBadInput_data()
    {
        // The rows expect 2 for a malformed command line (no action, unknown option, export with
        // no file) and 1 for well-formed arguments whose value is refused, such as a date written
        // 1.12.2026 or a journal URL that carries a password.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no action") << QStringList{u"journal"_qs} << 2;
        QTest::newRow("unknown option") << QStringList{u"journal"_qs, u"list"_qs, u"--colour"_qs, u"x"_qs} << 2;
        QTest::newRow("bad date") << QStringList{u"journal"_qs, u"list"_qs, u"--from"_qs, u"1.12.2026"_qs} << 1;
        QTest::newRow("export without file") << QStringList{u"journal"_qs, u"export"_qs} << 2;
        QTest::newRow("password in url")
            << QStringList{u"journal"_qs, u"list"_qs, u"--journal"_qs, u"postgresql://a:pw@h/db"_qs} << 1;
    }
    void refusesBadInput()
    {
        QFETCH(QStringList, arguments);
        // --db is appended to every row, so each run points at the test's own database.
        QTEST(cli(arguments + QStringList{u"--db"_qs, dbPath()}).exitCode, "exitCode");
    }

    void renderJournalOption()
    {
        // A second journal file in the same folder; this receipt is journaled only there.
        const QString elsewhere = m_dir.filePath(u"office.db"_qs);
        store(u"2026-12-01"_qs, u"0100"_qs, u"王五"_qs, u"1"_qs, {u"--journal"_qs, elsewhere});
        const Result result = cli({u"journal"_qs, u"list"_qs, u"--journal"_qs, elsewhere, u"--json"_qs});
        QCOMPARE(result.out.trimmed().split('\n').size(), 1);
        QVERIFY(result.out.contains("0100"));
        // The default journal does not get 0100, which keeps its count at three for the export
        // test that runs last.
        QVERIFY(!listedNumbers({}).contains(u"0100"_qs));
    }

    // Storing issues nothing: store keeps the receipt in the database only, and has no journal to name.
    void storeJournalsNothing()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QByteArray json = R"({"发票号码": "0200", "items": [{"项目": "纸", "数量": "1", "单价": "2"}]})";
        // --journal is given a value, and the database path follows it as the positional argument;
        // store must reject the option with exit code 2, name it in the error, and create no
        // database.
        Result result = cli({u"store"_qs, u"--journal"_qs, db, db}, json);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(QString::fromUtf8(result.err).contains(u"--journal"_qs), result.err.constData());
        QVERIFY(!QFile::exists(db));
        result = cli({u"store"_qs, db}, json);
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(db));
        // A plain store creates the database but no journal.db in its folder.
        QVERIFY(!QFile::exists(dir.filePath(u"journal.db"_qs)));
    }

    // An export never replaces what it was not asked to make: the journal, the receipt database,
    // a link to either, a pipe, a device, a read-only file, a folder. Each stays as it was.
    void exportRefusesWhatItMustNotReplace_data()
    {
        // reason is a text that the error message must contain for that kind of target.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("journal itself") << u"journal.db"_qs << u"输入文件"_qs;
        QTest::newRow("receipt database") << u"printdb.mdb"_qs << u"输入文件"_qs;
        QTest::newRow("link to the journal") << u"link-to-journal.csv"_qs << u"输入文件"_qs;
        QTest::newRow("link to the database") << u"link-to-db.csv"_qs << u"输入文件"_qs;
        QTest::newRow("fifo") << u"fifo.csv"_qs << u"管道"_qs;
        QTest::newRow("device") << u"null.csv"_qs << u"设备"_qs;
        QTest::newRow("read-only file") << u"readonly.csv"_qs << u"只读"_qs;
        QTest::newRow("folder") << u"folder.csv"_qs << u"文件夹"_qs;
    }
    void exportRefusesWhatItMustNotReplace()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir scratch;
        const QString path = m_dir.filePath(name);
        // QFile::link fails when the path already exists, so an existing symlink is accepted as
        // well. The fifo and the device node are made only when missing, and the device row is
        // skipped when mknod fails without root.
        if (name == u"link-to-journal.csv"_qs)
            QVERIFY(QFile::link(m_dir.filePath(u"journal.db"_qs), path) || QFileInfo(path).isSymLink());
        else if (name == u"link-to-db.csv"_qs)
            QVERIFY(QFile::link(dbPath(), path) || QFileInfo(path).isSymLink());
        else if (name == u"fifo.csv"_qs && !QFileInfo::exists(path))
            QCOMPARE(QProcess::execute(u"mkfifo"_qs, {path}), 0);
        else if (name == u"null.csv"_qs && !QFileInfo::exists(path)
                 && QProcess::execute(u"mknod"_qs, {path, u"c"_qs, u"1"_qs, u"3"_qs}) != 0)
            QSKIP("making a device node needs root");
        else if (name == u"readonly.csv"_qs) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept\n");
            file.close();
            // Owner and group get read permission and no write bit, and the contents "kept\n" must
            // survive the export.
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup));
        } else if (name == u"folder.csv"_qs)
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        // Records the kind, size and contents of the target. Contents are read only from a regular
        // file that is not a link, so the test itself never opens the pipe, the device, the folder
        // or a link; opening a fifo for reading waits for a writer.
        const auto snapshot = [&path] {
            const QFileInfo info(path);
            QFile file(path);
            const QByteArray bytes = info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly)
                                         ? file.readAll() : QByteArray();
            return std::make_tuple(info.isSymLink(), info.isFile(), info.isDir(), info.size(), bytes);
        };
        const auto before = snapshot();
        const QByteArray journalBefore = fileBytes(m_dir.filePath(u"journal.db"_qs));
        const QByteArray dbBefore = fileBytes(dbPath());

        // No filter is given, so an export that went ahead would write every receipt over the
        // target.
        const Result result = cli({u"journal"_qs, u"export"_qs, u"--db"_qs, dbPath(), u"--csv"_qs, path});
        // After the refusal, the target, the journal and the database must be exactly as they
        // were, and the list must still show three receipts.
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(QString::fromUtf8(result.err).contains(reason), result.err.constData());
        QCOMPARE(snapshot(), before);
        QCOMPARE(fileBytes(m_dir.filePath(u"journal.db"_qs)), journalBefore);
        QCOMPARE(fileBytes(dbPath()), dbBefore);
        QCOMPARE(listedNumbers({}).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestJournalCommand)
#include "tst_journalcommand.moc"

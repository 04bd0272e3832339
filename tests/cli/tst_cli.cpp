/*
 * Runs the built piaoju-cli as a child process and judges it only by its exit code, standard
 * output, standard error and the files it leaves behind. Each test starts the tool with its
 * arguments, writes any input, closes the write channel so the tool sees the end of its input, and
 * then waits for it to finish. Each data-driven slot is fed rows by the _data slot of the same
 * name. Temporary folders serve as the working directory or the database location, so every case
 * starts from an empty place and leaves nothing behind.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capitalsConvertsEachLine();
    void capitalsReportsBadLines();
    void storeFailuresNameThePath_data();
    void storeFailuresNameThePath();
    void storeTakesUriLikeNamesAsFiles();
    void commandLineIsChecked_data();
    void commandLineIsChecked();
    void helpIsTheCommandsOwn_data();
    void helpIsTheCommandsOwn();
};

namespace {

// PIAOJU_BIN_DIR must expand to a string literal, because it is joined to "/piaoju-cli" by
// adjacent-literal concatenation at compile time.
QString cliPath()
{
    return QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli");
}

} // namespace

void TestCli::capitalsConvertsEachLine()
{
    QProcess cli;
    cli.start(cliPath(), {u"capitals"_qs});
    // Worked example of the expected output: 1234.56 becomes 壹仟贰佰叁拾肆圆伍角陆分, 0 becomes 零圆整, and -0.5
    // becomes 负零圆伍角, with one output line for each input line.
    cli.write("1234.56\n0\n-0.5\n");
    // capitals reads until end of input, so without this waitForFinished would run into its
    // default 30 s timeout and fail.
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
             u"壹仟贰佰叁拾肆圆伍角陆分\n零圆整\n负零圆伍角\n"_qs);
}

void TestCli::capitalsReportsBadLines()
{
    QProcess cli;
    cli.start(cliPath(), {u"capitals"_qs});
    // Good, bad, bad and good lines, the third ending in CRLF: the tool must keep going after a
    // bad line and still convert the final "2".
    cli.write("1\n3x\n1E12\r\n2\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    // A single bad line is enough to turn the exit code to 1, even though the good lines are still
    // printed.
    QCOMPARE(cli.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n');
    // Four answers plus the empty piece that split leaves after the final newline.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], u"壹圆整"_qs);
    QCOMPARE(lines[1], u"error: '3x' is not a valid floating point value"_qs);
    // Only the prefix of the third line's message is pinned; its wording is not.
    QVERIFY(lines[2].startsWith(u"error: "_qs));
    QCOMPARE(lines[3], u"贰圆整"_qs);
}

void TestCli::storeFailuresNameThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    // A well-formed receipt with one item, used by every row except "bad input".
    const QByteArray receipt = R"({"顾客名称":"甲","items":[{"项目":"纸","单位":"包","数量":"2","单价":"3.5"}]})";
    QTest::newRow("folder") << u"folder"_qs << receipt;
    QTest::newRow("fifo") << u"fifo"_qs << receipt;
    QTest::newRow("no database") << u"text"_qs << receipt;
    // Kind "new" has no setup branch below, so the database path does not exist yet; the input has
    // items as a number instead of a list.
    QTest::newRow("bad input") << u"new"_qs << QByteArray("{\"items\": 3}");
    QTest::newRow("missing folder") << u"nofolder"_qs << receipt;
}

void TestCli::storeFailuresNameThePath()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QTemporaryDir dir;
    QString db = dir.filePath(u"printdb.mdb"_qs);
    // Each kind turns the database path into something the store step cannot use: a folder, a
    // named pipe, or a path whose parent folder is missing.
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(db));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(qPrintable(db), 0600), 0);
    else if (kind == u"nofolder")
        db = dir.filePath(u"none/printdb.mdb"_qs);
    // A plain text file sitting where a database is expected.
    if (kind == u"text") {
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("fp,xm\n");
    }
    QProcess cli;
    cli.start(cliPath(), {u"store"_qs, db});
    cli.write(input);
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished()); // a FIFO must not block it
    QCOMPARE(cli.exitCode(), 1);
    const QString errors = QString::fromUtf8(cli.readAllStandardError());
    // The message must name the absolute path in native separators; the whole of standard error is
    // printed if it does not.
    QVERIFY2(errors.contains(QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath())), qPrintable(errors));
    // A failed store on a path that did not exist must not leave a file there.
    if (kind == u"new")
        QVERIFY(!QFile::exists(db));
}

// A SQLite URI or the in-memory name is an ordinary file name in the working folder.
void TestCli::storeTakesUriLikeNamesAsFiles()
{
    QTemporaryDir dir;
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(cliPath(), {u"store"_qs, u"file:x.mdb?mode=memory"_qs});
    cli.write(R"({"顾客名称":"甲"})");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    // ':' and '?' are legal in POSIX file names, so the name is joined literally under the working
    // folder.
    const QFileInfo stored(dir.path() + u"/file:x.mdb?mode=memory"_qs);
    QVERIFY(stored.isFile());
    QVERIFY(stored.size() > 0);
}

// What the tool answers to its command line before any work: help on standard output with exit
// 0, a usage error on standard error with the usage and exit 2.
void TestCli::commandLineIsChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // on standard output for 0, else on standard error
    // Plain help lists the commands, so it must mention background and the default data folder.
    QTest::newRow("help") << QStringList{u"help"_qs} << 0
                          << QStringList{u"help <command>"_qs, u"background"_qs, u"~/.local/share/piaoju"_qs};
    QTest::newRow("--help") << QStringList{u"--help"_qs} << 0 << QStringList{u"journal"_qs, u"batch"_qs};
    QTest::newRow("no command") << QStringList{} << 2 << QStringList{u"usage: piaoju-cli <command>"_qs};
    QTest::newRow("unknown command") << QStringList{u"paint"_qs} << 2 << QStringList{u"usage: piaoju-cli <command>"_qs};
    QTest::newRow("help for an unknown command") << QStringList{u"help"_qs, u"paint"_qs} << 2
                                                 << QStringList{u"usage: piaoju-cli <command>"_qs};
    QTest::newRow("render's defaults") << QStringList{u"help"_qs, u"render"_qs} << 0
                                       << QStringList{u"usage: piaoju-cli render"_qs, u"--dpi <N>"_qs,
                                                      u"printdb.mdb"_qs, u"printpf.fr3"_qs, u"--no-journal"_qs};
    QTest::newRow("print's defaults") << QStringList{u"print"_qs, u"-h"_qs} << 0
                                      << QStringList{u"--printer <NAME>"_qs, u"printdb.mdb"_qs, u"printpf.fr3"_qs};
    QTest::newRow("unknown option") << QStringList{u"render"_qs, u"--bogus"_qs, u"x"_qs} << 2
                                    << QStringList{u"bogus"_qs, u"usage: piaoju-cli render"_qs};
    QTest::newRow("missing value") << QStringList{u"print"_qs, u"--db"_qs} << 2
                                   << QStringList{u"--db"_qs, u"usage: piaoju-cli print"_qs};
    QTest::newRow("render without --out") << QStringList{u"render"_qs, u"--db"_qs, u"x.mdb"_qs} << 2
                                          << QStringList{u"--out"_qs};
    QTest::newRow("print with a stray argument") << QStringList{u"print"_qs, u"x.mdb"_qs} << 2
                                                 << QStringList{u"usage: piaoju-cli print"_qs};
    QTest::newRow("batch without FILE") << QStringList{u"batch"_qs, u"--dry-run"_qs} << 2
                                        << QStringList{u"usage: piaoju-cli batch"_qs};
    // Sending a batch to both a printer and a file at once is refused as a usage error.
    QTest::newRow("batch to a printer and a file") << QStringList{u"batch"_qs, u"f.csv"_qs, u"--printer"_qs,
                                                                  u"P"_qs, u"--out"_qs, u"f.pdf"_qs}
                                                   << 2 << QStringList{u"usage: piaoju-cli batch"_qs};
    QTest::newRow("background with one file") << QStringList{u"background"_qs, u"t.fr3"_qs} << 2
                                              << QStringList{u"TEMPLATE SCAN"_qs};
    // A repeated --mark option is refused, with the option named on standard error.
    QTest::newRow("background turned and marked")
        << QStringList{u"background"_qs, u"t.fr3"_qs, u"s.png"_qs, u"--turn"_qs, u"90"_qs, u"--mark"_qs,
                       u"1,2,3,4"_qs, u"--mark"_qs, u"5,6,7,8"_qs}
        << 2 << QStringList{u"--mark"_qs};
    QTest::newRow("background turned askew") << QStringList{u"background"_qs, u"t.fr3"_qs, u"s.png"_qs,
                                                            u"--turn"_qs, u"45"_qs}
                                             << 2 << QStringList{u"--turn"_qs};
    QTest::newRow("journal without an action") << QStringList{u"journal"_qs, u"--json"_qs} << 2
                                               << QStringList{u"usage: piaoju-cli journal"_qs};
    QTest::newRow("capitals with an argument") << QStringList{u"capitals"_qs, u"12"_qs} << 2
                                               << QStringList{u"usage: piaoju-cli capitals"_qs};
}

void TestCli::commandLineIsChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    QProcess cli;
    cli.setWorkingDirectory(dir.path()); // nothing may be made, wherever it runs
    cli.start(cliPath(), arguments);
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), exitCode);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // The expected stream is chosen by the expected exit code: standard output for 0, standard
    // error otherwise.
    const QString &answer = exitCode == 0 ? out : err;
    // The other stream must stay empty; both streams are printed if this check fails.
    QVERIFY2((exitCode == 0 ? err : out).isEmpty(), qPrintable(out + err));
    for (const QString &text : said)
        QVERIFY2(answer.contains(text), qPrintable(u"no “%1” in:\n%2"_qs.arg(text, answer)));
    // Answering the command line alone must create nothing in the working folder.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// piaoju-cli help CMD and CMD --help give the same text, made from the command's own options.
void TestCli::helpIsTheCommandsOwn_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("capitals") << u"capitals"_qs << QStringList{};
    QTest::newRow("store") << u"store"_qs << QStringList{u"DB"_qs};
    QTest::newRow("render") << u"render"_qs
                            << QStringList{u"--db"_qs, u"--template"_qs, u"--out"_qs, u"--dpi"_qs, u"--json"_qs,
                                           u"--journal"_qs, u"--no-journal"_qs};
    QTest::newRow("background") << u"background"_qs << QStringList{u"--out"_qs, u"--turn"_qs, u"--mark"_qs};
    QTest::newRow("print") << u"print"_qs
                           << QStringList{u"--db"_qs, u"--template"_qs, u"--printer"_qs, u"--copies"_qs,
                                          u"--journal"_qs};
    QTest::newRow("journal") << u"journal"_qs
                             << QStringList{u"--db"_qs, u"--journal"_qs, u"--from"_qs, u"--to"_qs, u"--search"_qs,
                                            u"--min"_qs, u"--max"_qs, u"--json"_qs, u"--csv"_qs, u"--xlsx"_qs,
                                            u"--reason"_qs};
    QTest::newRow("batch") << u"batch"_qs
                           << QStringList{u"--db"_qs, u"--template"_qs, u"--journal"_qs, u"--printer"_qs,
                                          u"--out"_qs, u"--dry-run"_qs, u"--column"_qs, u"--mapping"_qs};
}

void TestCli::helpIsTheCommandsOwn()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    // Returns an empty string when the tool fails or exits with a non-zero code, so the
    // comparisons below fail instead of reading partial output.
    const auto output = [](const QStringList &arguments) {
        QProcess cli;
        cli.start(cliPath(), arguments);
        cli.closeWriteChannel();
        return cli.waitForFinished() && cli.exitCode() == 0 ? QString::fromUtf8(cli.readAllStandardOutput())
                                                            : QString();
    };
    const QString help = output({u"help"_qs, command});
    // The trailing space keeps a longer command name that merely starts with this one from
    // matching.
    QVERIFY(help.startsWith(u"usage: piaoju-cli %1 "_qs.arg(command)));
    QCOMPARE(output({command, u"--help"_qs}), help);
    for (const QString &option : options)
        QVERIFY2(help.contains(option), qPrintable(option));
    // The list of commands names each one without repeating its help.
    const QString usage = output({u"help"_qs});
    // In the command list each command is indented by two spaces and followed by a space.
    QVERIFY(usage.contains(u"  "_qs + command + u' '));
    // The second line of the command's help must not appear in the list. An empty string is
    // contained in any text, so this also requires that line to be non-empty.
    QVERIFY(!usage.contains(help.section(u'\n', 1, 1)));
}

// No QApplication is created, since the tests only drive QProcess through its blocking waitFor
// calls.
QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"

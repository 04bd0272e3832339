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
};

namespace {

QString cliPath()
{
    return QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli");
}

} // namespace

void TestCli::capitalsConvertsEachLine()
{
    QProcess cli;
    cli.start(cliPath(), {u"capitals"_qs});
    cli.write("1234.56\n0\n-0.5\n");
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
    cli.write("1\n3x\n1E12\r\n2\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], u"壹圆整"_qs);
    QCOMPARE(lines[1], u"error: '3x' is not a valid floating point value"_qs);
    QVERIFY(lines[2].startsWith(u"error: "_qs));
    QCOMPARE(lines[3], u"贰圆整"_qs);
}

void TestCli::storeFailuresNameThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    const QByteArray receipt = R"({"顾客名称":"甲","items":[{"项目":"纸","单位":"包","数量":"2","单价":"3.5"}]})";
    QTest::newRow("folder") << u"folder"_qs << receipt;
    QTest::newRow("fifo") << u"fifo"_qs << receipt;
    QTest::newRow("no database") << u"text"_qs << receipt;
    QTest::newRow("bad input") << u"new"_qs << QByteArray("{\"items\": 3}");
    QTest::newRow("missing folder") << u"nofolder"_qs << receipt;
}

void TestCli::storeFailuresNameThePath()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QTemporaryDir dir;
    QString db = dir.filePath(u"printdb.mdb"_qs);
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(db));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(qPrintable(db), 0600), 0);
    else if (kind == u"nofolder")
        db = dir.filePath(u"none/printdb.mdb"_qs);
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
    QVERIFY2(errors.contains(QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath())), qPrintable(errors));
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
    const QFileInfo stored(dir.path() + u"/file:x.mdb?mode=memory"_qs);
    QVERIFY(stored.isFile());
    QVERIFY(stored.size() > 0);
}

QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"

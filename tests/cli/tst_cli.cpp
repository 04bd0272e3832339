#include <QProcess>
#include <QTest>

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capitalsConvertsEachLine();
    void capitalsReportsBadLines();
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

QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"

// The error box's caption and text rules.

#include "ui/common/errorbox.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestErrorBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caption_data();
    void caption();
    void text_data();
    void text();
};

void TestErrorBox::caption_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/opt/piaoju/piaoju"_s << u"piaoju"_s;
    QTest::newRow("upper case with suffix") << u"/opt/x/PIAOJU.exe"_s << u"Piaoju"_s;
    QTest::newRow("first letter as is") << u"/opt/x/pIAOJU"_s << u"piaoju"_s;
    QTest::newRow("capital kept") << u"/opt/x/PiaoJu"_s << u"Piaoju"_s;
    QTest::newRow("cut at the first full stop") << u"/usr/bin/Piaoju2.bin.old"_s << u"Piaoju2"_s;
    QTest::newRow("windows path") << u"C:/Program Files/Piao/Piaoju.exe"_s << u"Piaoju"_s;
    QTest::newRow("dot in a folder only") << u"/opt/app.d/Tool"_s << u"Tool"_s;
    QTest::newRow("chinese name") << u"/opt/票据Print.exe"_s << u"票据print"_s;
    QTest::newRow("nothing before the dot") << u"/opt/.hidden"_s << QString();
}

void TestErrorBox::caption()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ErrorBox::caption(path), expected);
}

void TestErrorBox::text_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letter") << u"Table fp not found"_s << u"Table fp not found."_s;
    QTest::newRow("full stop already") << u"Done."_s << u"Done."_s;
    // Characters whose code is at or below that of "." get nothing.
    QTest::newRow("exclamation") << u"Stop!"_s << u"Stop!"_s;
    QTest::newRow("closing parenthesis") << u"(x)"_s << u"(x)"_s;
    QTest::newRow("minus") << u"a -"_s << u"a -"_s;
    QTest::newRow("quote") << u"'3x' is"_s << u"'3x' is."_s;
    QTest::newRow("last quote") << u"value '3x'"_s << u"value '3x'"_s;
    QTest::newRow("slash is above") << u"a/"_s << u"a/."_s;
    QTest::newRow("digit") << u"code 1"_s << u"code 1."_s;
    // Any Chinese character is above ".", the ideographic full stop included.
    QTest::newRow("chinese") << u"数据库无法打开"_s << u"数据库无法打开."_s;
    // A sentence that already ends gets no second full stop, whichever script ends it.
    QTest::newRow("ideographic full stop") << u"请重试。"_s << u"请重试。"_s;
    QTest::newRow("full stop in brackets")
        << u"无法打开（请检查文件。）"_s << u"无法打开（请检查文件。）"_s;
    QTest::newRow("full stop in quotes and brackets") << u"见“说明。”）"_s << u"见“说明。”）"_s;
    QTest::newRow("latin full stop in bracket") << u"bad (see log.)"_s << u"bad (see log.)"_s;
    QTest::newRow("bracket without full stop")
        << u"无法打开（printdb.mdb）"_s << u"无法打开（printdb.mdb）."_s;
    QTest::newRow("full stop then text") << u"错误。详见日志"_s << u"错误。详见日志."_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestErrorBox::text()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(ErrorBox::text(message), expected);
}

QTEST_GUILESS_MAIN(TestErrorBox)
#include "tst_errorbox.moc"

// A receipt found again from what a scanner typed: the runs of the scanned text that could be a
// receipt number, and the receipt the journal holds for them.

#include "journaltesthelpers.h"

#include "journal/journaldatabase.h"
#include "journal/scannednumbers.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestScannedNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidates_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("notFound");
        QTest::newRow("a number") << u" No.00012345 "_qs
                                  << QStringList{u"No.00012345"_qs, u"00012345"_qs}
                                  << QStringList{u"0012345"_qs, u"No"_qs, u" No.00012345 "_qs};
        QTest::newRow("a link") << u"https://fp.cn/v?no=0002&t=9"_qs
                                << QStringList{u"0002"_qs, u"no=0002"_qs, u"9"_qs}
                                << QStringList{u"002"_qs, u"=0002"_qs, u"0002&"_qs, u"fp.cn"_qs};
        // Chinese characters are letters: a number glued to them is no whole word of its own.
        QTest::newRow("Chinese around") << u"票号0001，金额 10"_qs
                                        << QStringList{u"票号0001"_qs, u"10"_qs}
                                        << QStringList{u"0001"_qs, u"金额"_qs};
        QTest::newRow("no digits") << u"张三 李四"_qs << QStringList{} << QStringList{u"张三"_qs};
        QTest::newRow("empty") << u"  "_qs << QStringList{} << QStringList{QString()};
    }
    void candidates()
    {
        QFETCH(QString, scanned);
        QFETCH(QStringList, found);
        QFETCH(QStringList, notFound);
        const QStringList candidates = ScannedNumbers::candidates(scanned);
        for (const QString &number : found)
            QVERIFY2(candidates.contains(number), qPrintable(number));
        for (const QString &number : notFound)
            QVERIFY2(!candidates.contains(number), qPrintable(number));
        QCOMPARE(candidates.size(), QSet<QString>(candidates.begin(), candidates.end()).size());
        if (found.isEmpty())
            QVERIFY(candidates.isEmpty());
    }

    void longTextStaysBounded()
    {
        // A long QR text: no candidate longer than a number can be, and a few hundred at most.
        const QString text = u"No.12 "_qs.repeated(2000);
        const QStringList found = ScannedNumbers::candidates(text);
        QVERIFY(found.size() < 500);
        for (const QString &candidate : found)
            QVERIFY(candidate.size() <= ScannedNumbers::MaxNumberLength);
    }

    void receiptIsTheLongestNumberHeld_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("number"); // empty: none
        QTest::newRow("exact") << u"No.00012345"_qs << u"No.00012345"_qs;
        QTest::newRow("in a link") << u"https://fp.cn/v?no=No.00012345&t=9"_qs << u"No.00012345"_qs;
        // Both "00012345" and "No.00012345" are held: the longer, more specific one wins.
        QTest::newRow("shorter held too") << u"票据 No.00012345"_qs << u"No.00012345"_qs;
        QTest::newRow("only the digits") << u"票据 00012345 金额"_qs << u"00012345"_qs;
        QTest::newRow("inside a word") << u"X00012345"_qs << QString();
        QTest::newRow("unknown") << u"No.99999999"_qs << QString();
    }
    void receiptIsTheLongestNumberHeld()
    {
        QFETCH(QString, scanned);
        QFETCH(QString, number);
        QTemporaryDir dir;
        JournalDatabase journal(JournalLocation::besideDatabase(dir.filePath(u"printdb.mdb"_qs)));
        journal.open();
        journal.storeAll({JournalTest::receipt(u"No.00012345"_qs, u"张三"_qs),
                          JournalTest::receipt(u"00012345"_qs, u"李四"_qs)});
        const std::optional<JournalRecord> found = ScannedNumbers::receipt(journal, scanned);
        QCOMPARE(found ? found->header.number : QString(), number);
    }
};

QTEST_MAIN(TestScannedNumbers)
#include "tst_scannednumbers.moc"

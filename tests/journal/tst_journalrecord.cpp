#include "journal/journalcsv.h"
#include "journal/journallocation.h"
#include "journal/journalrecord.h"
#include "journal/receiptnumber.h"
#include "journaltesthelpers.h"

#include "core/error.h"
#include "core/itemgrid.h"

#include <QTest>

class TestJournalRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextNumber_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("next");
        QTest::newRow("leading zeros kept") << u"000123"_qs << u"000124"_qs;
        QTest::newRow("carry inside the width") << u"000199"_qs << u"000200"_qs;
        QTest::newRow("overflow widens") << u"999"_qs << u"1000"_qs;
        QTest::newRow("prefix kept") << u"NO.0099"_qs << u"NO.0100"_qs;
        QTest::newRow("suffix kept, last digits count") << u"2026-07号"_qs << u"2026-08号"_qs;
        QTest::newRow("no digits") << u"甲乙"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
        // Full-width digits are text to us, not a counter.
        QTest::newRow("full-width digits") << u"１２"_qs << QString();
    }
    void nextNumber()
    {
        QFETCH(QString, printed);
        QFETCH(QString, next);
        QCOMPARE(ReceiptNumber::next(printed), next);
    }

    void fromReceiptTakesTheNonBlankLines()
    {
        ItemGrid grid;
        grid.reset();
        grid.setCell(ItemGrid::ItemColumn, 1, u"墨盒"_qs);
        grid.setCell(ItemGrid::QuantityColumn, 1, u"2"_qs);
        grid.setCell(ItemGrid::PriceColumn, 1, u"12.5"_qs);
        grid.applyLineRule(1);
        grid.setCell(ItemGrid::ItemColumn, 2, u"  "_qs); // blank item: skipped, as printdb.mdb does
        grid.setCell(ItemGrid::PriceColumn, 2, u"99"_qs);
        grid.setCell(ItemGrid::ItemColumn, 3, u"纸"_qs);
        ReceiptHeader header;
        header.number = u"0007"_qs;
        const JournalRecord record = JournalRecord::fromReceipt(header, grid);
        QVERIFY(!record.id.isNull());
        QCOMPARE(record.lines.size(), 2);
        QCOMPARE(record.lines[0], (JournalLine{u"墨盒"_qs, QString(), u"2"_qs, u"12.5"_qs, u"25"_qs}));
        QCOMPARE(record.lines[1].item, u"纸"_qs);
        QCOMPARE(record.total, u"25"_qs);
        QCOMPARE(record.totalValue(), 25.0);
        QVERIFY(record.printedAt.isValid());
    }

    void fingerprintTellsReceiptsApart()
    {
        const JournalRecord a = JournalTest::receipt(u"1"_qs, u"张三"_qs);
        // A later print of the same receipt is the same receipt.
        QCOMPARE(JournalTest::printedAgain(a, a.printedAt.addDays(3)).fingerprint(), a.fingerprint());
        JournalRecord b = a;
        b.header.remark = u"x"_qs;
        QVERIFY(b.fingerprint() != a.fingerprint());
        // Parts cannot run into each other: "ab"+"c" is not "a"+"bc".
        JournalRecord c = a, d = a;
        c.header.customer = u"ab"_qs;
        c.header.address = u"c"_qs;
        d.header.customer = u"a"_qs;
        d.header.address = u"bc"_qs;
        QVERIFY(c.fingerprint() != d.fingerprint());
    }

    void jsonRoundTrip()
    {
        JournalRecord record = JournalTest::receipt(u"0001"_qs, u"O'Neil \"引号\""_qs,
                                                    {{u"甲"_qs, u"个"_qs, u"1"_qs, u"2"_qs, u"2"_qs},
                                                     {u"乙"_qs, QString(), QString(), QString(), QString()}});
        record.header.remark = u"第一行\n第二行"_qs;
        const JournalRecord back = JournalRecord::fromJson(record.toJson());
        QCOMPARE(back.id, record.id);
        QCOMPARE(back.fingerprint(), record.fingerprint());
        QCOMPARE(back.printedAt, record.printedAt);
        QCOMPARE(back.host, record.host);
        QCOMPARE(back.user, record.user);
    }

    void jsonRejectsBrokenRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("id") << u"id"_qs << QJsonValue(u"not-a-uuid"_qs);
        QTest::newRow("number not text") << u"发票号码"_qs << QJsonValue(12);
        QTest::newRow("items not an array") << u"items"_qs << QJsonValue(u"x"_qs);
        QTest::newRow("time") << u"printedAt"_qs << QJsonValue(u"yesterday"_qs);
    }
    void jsonRejectsBrokenRecords()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject object = JournalTest::receipt(u"1"_qs, u"a"_qs).toJson();
        object.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(Error, JournalRecord::fromJson(object));
    }

    void location_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("path");
        QTest::newRow("postgresql") << u"postgresql://clerk@server/piaoju"_qs << true << u"server"_qs << -1
                                    << u"clerk"_qs << u"piaoju"_qs << QString();
        QTest::newRow("postgres with port") << u"postgres://clerk@10.0.0.5:5433/shop"_qs << true
                                            << u"10.0.0.5"_qs << 5433 << u"clerk"_qs << u"shop"_qs << QString();
        QTest::newRow("plain path") << u"/srv/office/journal.db"_qs << false << QString() << -1 << QString()
                                    << QString() << u"/srv/office/journal.db"_qs;
        QTest::newRow("file url") << u"file:///srv/j.db"_qs << false << QString() << -1 << QString()
                                  << QString() << u"/srv/j.db"_qs;
        // libpq's way of naming the server's socket folder.
        QTest::newRow("socket folder") << u"postgresql://clerk@%2Fvar%2Frun%2Fpostgresql/shop"_qs << true
                                       << u"/var/run/postgresql"_qs << -1 << u"clerk"_qs << u"shop"_qs << QString();
        QTest::newRow("socket folder and port") << u"postgresql://%2ftmp%2fpg:5433/shop"_qs << true << u"/tmp/pg"_qs
                                                << 5433 << QString() << u"shop"_qs << QString();
        QTest::newRow("host as parameter") << u"postgresql:///shop?host=/tmp/pg&port=6543"_qs << true << u"/tmp/pg"_qs
                                           << 6543 << QString() << u"shop"_qs << QString();
    }

    // libpq's connection parameters reach the driver; anything else is refused by name.
    void locationConnectionParameters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("options"); // the driver's connect options, or the refused name
        QTest::newRow("none") << u"postgresql://clerk@server/shop"_qs
                              << u"connect_timeout=3;application_name=piaoju"_qs;
        QTest::newRow("sslmode") << u"postgresql://clerk@server/shop?sslmode=require"_qs
                                 << u"sslmode='require';connect_timeout=3;application_name=piaoju"_qs;
        QTest::newRow("own timeout and name")
            << u"postgres://server/shop?connect_timeout=9&application_name=%E6%9F%9C%E5%8F%B0"_qs
            << u"connect_timeout='9';application_name='柜台'"_qs;
        QTest::newRow("quote and space") << u"postgresql://server/shop?options=-c%20search_path%3D'a'"_qs
                                         << u"options='-c search_path=\\'a\\'';connect_timeout=3;application_name=piaoju"_qs;
        QTest::newRow("unknown") << u"postgresql://server/shop?sslmod=require"_qs << u"sslmod"_qs;
        QTest::newRow("password parameter") << u"postgresql://server/shop?password=secret"_qs << u"~/.pgpass"_qs;
        QTest::newRow("semicolon") << u"postgresql://server/shop?sslmode=a;b"_qs << u"“;”"_qs;
    }
    void locationConnectionParameters()
    {
        QFETCH(QString, text);
        QFETCH(QString, options);
        try {
            QCOMPARE(JournalLocation::parse(text).connectOptions(3), options);
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(options), qPrintable(error.message()));
            QVERIFY(!error.message().contains(u"secret"_qs));
        }
    }
    void location()
    {
        QFETCH(QString, text);
        const JournalLocation location = JournalLocation::parse(text);
        QTEST(location.isShared(), "shared");
        QTEST(location.host, "host");
        QTEST(location.port, "port");
        QTEST(location.user, "user");
        QTEST(location.database, "database");
        QTEST(location.path, "path");
    }

    void locationRefusesPasswordsAndMissingDatabase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("password") << u"postgresql://clerk:secret@server/piaoju"_qs;
        QTest::newRow("malformed, with a password") << u"postgresql://clerk:pa secret@serv er/piaoju"_qs;
        QTest::newRow("malformed host, with a password") << u"postgresql://clerk:secret@[::1/piaoju"_qs;
        QTest::newRow("no database") << u"postgresql://clerk@server"_qs;
        QTest::newRow("empty") << u"  "_qs;
    }
    void locationRefusesPasswordsAndMissingDatabase()
    {
        QFETCH(QString, text);
        try {
            JournalLocation::parse(text);
            QFAIL("accepted");
        } catch (const Error &error) {
            // The message never repeats a password.
            QVERIFY(!error.message().contains(u"secret"_qs));
        }
    }

    void csvLine_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QStringList{u"张三"_qs, u"12.5"_qs} << false << QByteArray("张三,12.5\r\n");
        QTest::newRow("comma") << QStringList{u"a,b"_qs} << false << QByteArray("\"a,b\"\r\n");
        QTest::newRow("quote doubled") << QStringList{u"O\"Neil"_qs} << false << QByteArray("\"O\"\"Neil\"\r\n");
        QTest::newRow("line break kept in the cell") << QStringList{u"一\n二"_qs} << false
                                                     << QByteArray("\"一\n二\"\r\n");
        QTest::newRow("empty cells") << QStringList{QString(), QString()} << false << QByteArray(",\r\n");
        // A text a spreadsheet would run as a formula stays text.
        QTest::newRow("formula") << QStringList{u"=1+2"_qs} << false << QByteArray("'=1+2\r\n");
        QTest::newRow("at sign") << QStringList{u"@SUM(A1)"_qs} << false << QByteArray("'@SUM(A1)\r\n");
        // In an amount column the minus is a sign.
        QTest::newRow("negative amount") << QStringList{u"-5"_qs} << true << QByteArray("-5\r\n");
    }
    void csvLine()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, number);
        QTEST(JournalCsv::line(fields, QList<bool>(fields.size(), number)), "line");
    }

    void besideDatabase()
    {
        QCOMPARE(JournalLocation::besideDatabase(u"/home/a/data/printdb.mdb"_qs).path,
                 u"/home/a/data/journal.db"_qs);
    }
};

QTEST_GUILESS_MAIN(TestJournalRecord)
#include "tst_journalrecord.moc"

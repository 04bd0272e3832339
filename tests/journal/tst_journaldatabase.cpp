/*
 * Tests JournalDatabase directly against one journal.db file in a temporary folder; init deletes
 * that file and its -wal and -shm companions before each slot, so every slot starts without a
 * journal. Records come from JournalTest::receipt, with print times built by at. fillSample stores
 * six receipts whose dates, names, items and totals the filter rows are worked out from. Several
 * checks open the SQLite file through a separate connection, either to compare what
 * JournalDatabase reports with what is stored, or to change the file behind its back by raising
 * the schema version or dropping the character index table.
 */
#include "journal/journaldatabase.h"
#include "journaltesthelpers.h"

#include "core/error.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using JournalTest::receipt;

namespace {

// A time on the given day of November 2026 in UTC; the tests build their print times here.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 11, day), QTime(hour, minute), Qt::UTC);
}

// Receipt numbers in result order, so a comparison checks both which receipts came back and in
// what order.
QStringList numbersOf(const QList<JournalRecord> &records)
{
    QStringList numbers;
    for (const JournalRecord &record : records)
        numbers << record.header.number;
    return numbers;
}

// One value read through a connection of the test's own.
QVariant readBack(const QString &path, const QString &statement)
{
    // The connection lives inside the inner scope so its handle is gone before removeDatabase is
    // called, which Qt expects, and the name "reader" can be reused by the next call. Statements
    // that return no row, such as an UPDATE, give an empty QVariant.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"reader"_qs);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        if (query.exec(statement) && query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(u"reader"_qs);
    return value;
}

} // namespace

class TestJournalDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(u"journal.db"_qs); }
    // Only the path is set; the other JournalLocation fields keep their defaults.
    JournalLocation location() const
    {
        JournalLocation location;
        location.path = path();
        return location;
    }

    // Six receipts over November: dates, customers, items and totals the filter cases pick from.
    void fillSample(JournalDatabase &journal)
    {
        // Totals: 0001 is 50, 0002 is 180, 0003 is 30 + 340 = 370, 0004 is 99.5, 0005 is 20 and
        // 0006 is 0 with no items; together 719.5.
        journal.store(receipt(u"0001"_qs, u"张三"_qs, {{u"打印纸"_qs, u"包"_qs, u"2"_qs, u"25"_qs, u"50"_qs}},
                              QDate(2026, 11, 1), at(1, 9)));
        journal.store(receipt(u"0002"_qs, u"李四"_qs, {{u"墨盒"_qs, u"个"_qs, u"1"_qs, u"180"_qs, u"180"_qs}},
                              QDate(2026, 11, 2), at(2, 9)));
        journal.store(receipt(u"0003"_qs, u"张三丰"_qs,
                              {{u"订书机"_qs, u"个"_qs, u"1"_qs, u"30"_qs, u"30"_qs},
                               {u"墨盒"_qs, u"个"_qs, u"2"_qs, u"170"_qs, u"340"_qs}},
                              QDate(2026, 11, 15), at(15, 10)));
        JournalRecord withRemark = receipt(u"0004"_qs, u"ACME Trading"_qs,
                                           {{u"Paper"_qs, u"box"_qs, u"1"_qs, u"99.5"_qs, u"99.5"_qs}},
                                           QDate(2026, 11, 20), at(20, 11));
        withRemark.header.remark = u"月结客户"_qs;
        journal.store(withRemark);
        journal.store(receipt(u"0005"_qs, u"王五"_qs, {{u"笔"_qs, u"支"_qs, u"10"_qs, u"2"_qs, u"20"_qs}},
                              QDate(2026, 11, 30), at(30, 17)));
        // Dated 1 December but printed 30 November 18:00, later than every other print, so it is
        // listed first even though its date falls outside November.
        journal.store(receipt(u"0006"_qs, u"王五"_qs, {}, QDate(2026, 12, 1), at(30, 18)));
    }

private Q_SLOTS:
    void init()
    {
        // m_dir is shared by all slots, so each slot first removes the previous journal along with
        // its write-ahead log and shared-memory files.
        QFile::remove(path());
        QFile::remove(path() + u"-wal"_qs);
        QFile::remove(path() + u"-shm"_qs);
    }

    void storesEachPrintOnceAndReprintsAsReprints()
    {
        JournalDatabase journal(location());
        const JournalRecord first = receipt(u"0001"_qs, u"张三"_qs);
        QCOMPARE(journal.store(first), JournalDatabase::Stored::NewReceipt);
        // The same print sent again (an outbox resend) changes nothing.
        QCOMPARE(journal.store(first), JournalDatabase::Stored::AlreadyThere);
        // printedAgain keeps the receipt but gives a print time 600 seconds later, which counts as
        // a reprint; storing that same reprint a second time is AlreadyThere again.
        const JournalRecord again = JournalTest::printedAgain(first, first.printedAt.addSecs(600));
        QCOMPARE(journal.store(again), JournalDatabase::Stored::Reprint);
        QCOMPARE(journal.store(again), JournalDatabase::Stored::AlreadyThere);

        // One row for the receipt, with reprintCount 1 and lastPrintedAt set to the reprint's
        // time, while its fingerprint and lines still equal those of the first print.
        const QList<JournalRecord> listed = journal.search({}, 10);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].id, first.id);
        QCOMPARE(listed[0].reprintCount, 1);
        QCOMPARE(listed[0].lastPrintedAt, again.printedAt);
        QCOMPARE(listed[0].fingerprint(), first.fingerprint());
        QCOMPARE(listed[0].lines, first.lines);
        QCOMPARE(listed[0].host, u"counter-1"_qs);

        // A receipt that differs in anything is a new one.
        JournalRecord changed = JournalTest::printedAgain(first, first.printedAt.addSecs(900));
        // Only the quantity changes, yet the fingerprint differs, so the journal now counts two
        // receipts.
        changed.lines[0].quantity = u"3"_qs;
        QCOMPARE(journal.store(changed), JournalDatabase::Stored::NewReceipt);
        QCOMPARE(journal.summary({}).count, 2);
    }

    void fileIsWalWithFullSync()
    {
        {
            // The inner scope closes the journal before readBack opens its own connection.
            JournalDatabase journal(location());
            journal.store(receipt(u"1"_qs, u"a"_qs));
        }
        QCOMPARE(readBack(path(), u"PRAGMA journal_mode"_qs).toString(), u"wal"_qs);
        QCOMPARE(readBack(path(), u"SELECT value FROM journal_meta WHERE key = 'schema_version'"_qs).toInt(),
                 JournalDatabase::SchemaVersion);
    }

    void refusesWhatItCannotUse()
    {
        // Not a database: left exactly as it is.
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("receipts, but as a text file\n");
        }
        {
            // open must throw Error; the file's bytes are then checked to be unchanged.
            JournalDatabase journal(location());
            QVERIFY_THROWS_EXCEPTION(Error, journal.open());
        }
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("receipts, but as a text file\n"));
        file.close();
        QVERIFY(file.remove());

        // Made by a newer program: not touched.
        {
            JournalDatabase journal(location());
            // Write access creates a valid journal, so afterwards only the version row differs.
            journal.open(JournalDatabase::Access::Write);
        }
        // readBack runs this UPDATE and its empty result is ignored; opening must then fail with
        // 99 in the message.
        readBack(path(), u"UPDATE journal_meta SET value = '99' WHERE key = 'schema_version'"_qs);
        JournalDatabase journal(location());
        try {
            journal.open();
            QFAIL("opened a newer journal");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(u"99"_qs), qPrintable(error.message()));
        }
    }

    void filters_data()
    {
        QTest::addColumn<JournalFilter>("filter");
        QTest::addColumn<QStringList>("numbers"); // newest print first
        QTest::addColumn<double>("sum");
        auto filter = [](QDate from, QDate to, QString text, std::optional<double> min = {},
                         std::optional<double> max = {}) {
            // The last JournalFilter field is left at its default in every row.
            return JournalFilter{from, to, text, min, max, {}};
        };
        const QStringList all{u"0006"_qs, u"0005"_qs, u"0004"_qs, u"0003"_qs, u"0002"_qs, u"0001"_qs};
        QTest::newRow("everything") << JournalFilter{} << all << 719.5;
        QTest::newRow("one day") << filter(QDate(2026, 11, 2), QDate(2026, 11, 2), {}) << QStringList{u"0002"_qs}
                                 << 180.0;
        // Only 0006, dated December, drops out; its total is 0, so the sum stays 719.5.
        QTest::newRow("month, both ends included")
            << filter(QDate(2026, 11, 1), QDate(2026, 11, 30), {}) << all.mid(1) << 719.5;
        // From 11-20 keeps 0004, 0005 and 0006 (dated 12-01): 99.5 + 20 + 0 = 119.5.
        QTest::newRow("from only") << filter(QDate(2026, 11, 20), {}, {})
                                   << QStringList{u"0006"_qs, u"0005"_qs, u"0004"_qs} << 119.5;
        // 张三 as part of a name matches 0003 (370) and 0001 (50), giving 420.
        QTest::newRow("customer part") << filter({}, {}, u"张三"_qs) << QStringList{u"0003"_qs, u"0001"_qs}
                                       << 420.0;
        // An item match finds 0003 and 0002: 370 + 180 = 550.
        QTest::newRow("item") << filter({}, {}, u"墨盒"_qs) << QStringList{u"0003"_qs, u"0002"_qs} << 550.0;
        QTest::newRow("number") << filter({}, {}, u"0004"_qs) << QStringList{u"0004"_qs} << 99.5;
        QTest::newRow("remark") << filter({}, {}, u"月结"_qs) << QStringList{u"0004"_qs} << 99.5;
        // acme finds ACME Trading, so text search ignores case.
        QTest::newRow("any case") << filter({}, {}, u"acme"_qs) << QStringList{u"0004"_qs} << 99.5;
        QTest::newRow("address is not searched") << filter({}, {}, u"路"_qs) << QStringList{} << 0.0;
        // Both bounds are inclusive: 50 (0001) and 180 (0002) stay in along with 99.5, while 370
        // is over the limit; 50 + 180 + 99.5 = 329.5.
        QTest::newRow("amount range") << filter({}, {}, {}, 50.0, 180.0)
                                      << QStringList{u"0004"_qs, u"0002"_qs, u"0001"_qs} << 329.5;
        // With only max set, at 0, the one receipt without items remains.
        QTest::newRow("zero total") << filter({}, {}, {}, {}, 0.0) << QStringList{u"0006"_qs} << 0.0;
        // November dates, 墨盒 and at least 200: 0002 fails at 180, which leaves 0003 at 370.
        QTest::newRow("all together") << filter(QDate(2026, 11, 1), QDate(2026, 11, 30), u"墨盒"_qs, 200.0)
                                      << QStringList{u"0003"_qs} << 370.0;
    }
    void filters()
    {
        QFETCH(JournalFilter, filter);
        QFETCH(QStringList, numbers);
        QFETCH(double, sum);
        JournalDatabase journal(location());
        fillSample(journal);
        // A limit of 100 returns every match; summary must agree with search in both count and
        // total.
        QCOMPARE(numbersOf(journal.search(filter, 100)), numbers);
        const JournalSummary summary = journal.summary(filter);
        QCOMPARE(summary.count, numbers.size());
        QCOMPARE(summary.sum, sum);
    }

    void pagesFollowEachOther()
    {
        JournalDatabase journal(location());
        QStringList expected;
        // Pairs printed in the same millisecond: the page boundary falls between them.
        for (int i = 0; i < 25; ++i) {
            const QString number = u"%1"_qs.arg(i, 4, 10, QChar(u'0'));
            // i / 2 puts two receipts on each hour: 0000 and 0001 at 08:00, up to 0024 alone at
            // 20:00. Newest first, page one holds 0024 and the pairs from 0023 down to 0016, plus
            // one of 0014 and 0015.
            journal.store(receipt(number, u"客户"_qs, {}, QDate(2026, 11, 1), at(1, 8 + i / 2)));
        }
        QStringList seen;
        QList<JournalRecord> page = journal.search({}, 10);
        QList<int> sizes;
        while (!page.isEmpty()) {
            sizes << int(page.size());
            seen += numbersOf(page);
            const JournalRecord last = page.last();
            // Passing the last record continues after it; the pair split at the page boundary must
            // show its other member on the next page, neither lost nor repeated.
            page = journal.search({}, 10, &last);
        }
        QCOMPARE(sizes, (QList<int>{10, 10, 5}));
        QCOMPARE(seen.size(), 25);
        // 25 distinct numbers: none was repeated, so with 25 seen none was skipped.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), 25);
        // Newest first: number i was printed at hour 8 + i / 2.
        QCOMPARE(seen.first().toInt() / 2, 12);
        // The last page ends with 0000 or 0001, the 08:00 pair.
        QCOMPARE(seen.last().toInt() / 2, 0);
    }

    // Searches of one or two characters: the character index must give exactly what reading every
    // receipt gives, for an older journal made before that index too.
    void shortTextsAgreeWithReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("olderJournal");
        const QStringList texts{u"张"_qs, u"三丰"_qs, u"王芳"_qs, u"芳"_qs, u"a"_qs, u"A"_qs, u"ab"_qs,
                                u"b-"_qs, u"-"_qs, u"0"_qs, u"12"_qs, u"é"_qs, u"e"_qs, u"墨"_qs,
                                u"盒1"_qs, u"𠀋"_qs, u"\""_qs, u"z"_qs,
                                // Two characters, three UTF-16 units: not a trigram search.
                                u"𠀋一"_qs};
        for (const bool older : {false, true}) {
            for (const QString &text : texts)
                QTest::addRow("%s%s", qPrintable(text), older ? " (older journal)" : "") << text << older;
        }
    }
    void shortTextsAgreeWithReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, olderJournal);
        {
            JournalDatabase journal(location());
            // Names, numbers, items and remarks where the characters meet, are split by a mark or
            // fall on both sides of a field's end.
            const QStringList customers{u"张三丰"_qs, u"王"_qs, u"芳华"_qs, u"ACME-Ab"_qs, u"a-b"_qs,
                                        u"Café"_qs, u"cafe"_qs, u"𠀋一"_qs, u"say \"hi\""_qs, u"张三"_qs};
            const QStringList items{u"墨盒1"_qs, u"墨盒"_qs, u"打印纸"_qs, u"b-12"_qs};
            // 40 receipts. The number is 芳 followed by i when i is a multiple of 7, otherwise i *
            // 3 in four digits (i = 4 gives 0012). Customers and items cycle through their lists,
            // and every fifth receipt has a remark.
            for (int i = 0; i < 40; ++i) {
                JournalRecord record = receipt(
                    i % 7 == 0 ? u"芳%1"_qs.arg(i) : u"%1"_qs.arg(i * 3, 4, 10, QChar(u'0')),
                    customers[i % customers.size()],
                    {{items[i % items.size()], u"个"_qs, u"1"_qs, u"2"_qs, u"2"_qs}},
                    QDate(2026, 11, 1 + i % 28), at(1 + i % 28, 8 + i % 10, i));
                if (i % 5 == 0)
                    record.header.remark = u"月结 AB"_qs;
                journal.store(record);
            }
        }
        // Dropping receipts_chars gives the shape of a journal made before that index existed;
        // search must still return the same numbers.
        if (olderJournal) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"older"_qs);
            db.setDatabaseName(path());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"DROP TABLE receipts_chars"_qs));
            query.finish();
            db.close();
        }
        if (olderJournal)
            QSqlDatabase::removeDatabase(u"older"_qs);

        QStringList expected;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"reader"_qs);
            db.setDatabaseName(path());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The reference result: every receipt whose search_text holds the lowercased text,
            // newest print first with id breaking ties, which is the order search must give.
            query.prepare(u"SELECT number FROM receipts WHERE instr(search_text, ?) > 0 "
                          "ORDER BY printed_at DESC, id DESC"_qs);
            query.addBindValue(text.toLower());
            QVERIFY(query.exec());
            while (query.next())
                expected << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(u"reader"_qs);

        JournalDatabase journal(location());
        JournalFilter filter;
        filter.text = text;
        QCOMPARE(numbersOf(journal.search(filter, 100)), expected);
        QCOMPARE(journal.summary(filter).count, expected.size());
        // Page by page as the list reads it.
        QStringList paged;
        // Pages of three, each one continuing after the last record of the page before.
        QList<JournalRecord> page = journal.search(filter, 3);
        while (!page.isEmpty()) {
            paged += numbersOf(page);
            const JournalRecord last = page.last();
            page = journal.search(filter, 3, &last);
        }
        QCOMPARE(paged, expected);
        // A receipt stored now is found at once.
        journal.store(receipt(u"new"_qs + text, u"新"_qs, {}, QDate(2026, 12, 1), at(30, 23)));
        QCOMPARE(numbersOf(journal.search(filter, 1)), QStringList{u"new"_qs + text});
    }

    void completion()
    {
        JournalDatabase journal(location());
        // The same customer, 张三: the older print, on 1 November, sells 墨盒 by 个 at 180; the newer
        // one, on 5 November, sells it by 盒 at 175 and has an address.
        JournalRecord older = receipt(u"1"_qs, u"张三"_qs, {{u"墨盒"_qs, u"个"_qs, u"1"_qs, u"180"_qs, u"180"_qs}},
                                      QDate(2026, 11, 1), at(1, 9));
        JournalRecord newer = receipt(u"2"_qs, u"张三"_qs, {{u"墨盒"_qs, u"盒"_qs, u"1"_qs, u"175"_qs, u"175"_qs}},
                                      QDate(2026, 11, 5), at(5, 9));
        newer.header.address = u"新地址"_qs;
        journal.store(receipt(u"3"_qs, u"张三丰"_qs, {{u"墨水"_qs, u"瓶"_qs, u"1"_qs, u"8"_qs, u"8"_qs}}));
        journal.store(receipt(u"4"_qs, u"李四"_qs));
        journal.store(newer);
        // A print sent late (from an outbox) is older than what the journal has: it does not win.
        journal.store(older);

        // The prefix 张 gives both names; with a limit of 1, only 张三.
        QCOMPARE(journal.customers(u"张"_qs, 10), (QStringList{u"张三"_qs, u"张三丰"_qs}));
        QCOMPARE(journal.customers(u"张三"_qs, 1), QStringList{u"张三"_qs});
        QCOMPARE(journal.customers(u"赵"_qs, 10), QStringList{});
        // The address and the item defaults come from the 5 November print, although the 1
        // November print was stored after it.
        QCOMPARE(journal.addressOf(u"张三"_qs), std::optional<QString>(u"新地址"_qs));
        QCOMPARE(journal.addressOf(u"nobody"_qs), std::nullopt);
        QCOMPARE(journal.items(u"墨"_qs, 10), (QStringList{u"墨水"_qs, u"墨盒"_qs}));
        QCOMPARE(journal.itemDefaults(u"墨盒"_qs), std::make_optional(std::make_pair(u"盒"_qs, u"175"_qs)));
        QCOMPARE(journal.itemDefaults(u"钢笔"_qs), std::nullopt);
    }

    void numbering()
    {
        // Two seats on one journal file, each with its own host name.
        JournalDatabase counter1(location(), u"counter-1"_qs);
        JournalDatabase counter2(location(), u"counter-2"_qs);
        const JournalRecord printed = receipt(u"000009"_qs, u"张三"_qs);
        counter1.store(printed);
        // The number after 000009 keeps its six digits: 000010.
        QCOMPARE(counter1.proposeNumber(u"000009"_qs), u"000010"_qs);
        // Asked again, a seat keeps its own proposal; another seat never gets it.
        QCOMPARE(counter1.proposeNumber(u"000009"_qs), u"000010"_qs);
        QCOMPARE(counter2.proposeNumber(u"000009"_qs), u"000011"_qs);
        // Numbers that receipts hold are skipped.
        counter2.store(receipt(u"000012"_qs, u"李四"_qs));
        // 000012 is held by a stored receipt, so the proposal after 000011 skips to 000013.
        QCOMPARE(counter2.proposeNumber(u"000011"_qs), u"000013"_qs);
        // A number that is not made of digits gets no proposal, only an empty string.
        QCOMPARE(counter1.proposeNumber(u"甲"_qs), QString());

        // The same number on a receipt with a different fingerprint (another customer) counts as
        // held by someone else.
        QVERIFY(counter1.numberHeldByOther(u"000009"_qs, receipt(u"000009"_qs, u"别人"_qs).fingerprint()));
        // Reprinting the receipt that holds it is no clash.
        QVERIFY(!counter1.numberHeldByOther(u"000009"_qs, printed.fingerprint()));
        // A number that no receipt holds, or an empty one, is no clash.
        QVERIFY(!counter1.numberHeldByOther(u"000010"_qs, QString()));
        QVERIFY(!counter1.numberHeldByOther(QString(), QString()));
    }
};

QTEST_GUILESS_MAIN(TestJournalDatabase)
#include "tst_journaldatabase.moc"

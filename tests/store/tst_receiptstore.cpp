/*
 * Exercises ReceiptStore against real SQLite files in a fresh temporary folder per test: creating
 * the fp and xm tables, replacing the one stored receipt, and refusing files, folders, locks and
 * schemas it must not use, with a message that names the path. Each check of file contents goes
 * through StoreTest::query, a separate connection, so the tests verify what any other reader of
 * the file would see, not the store's own view. The later tests cover the report dataset the store
 * exposes: its seventeen fields, typed values, snapshot behaviour, bounded reads, and agreement
 * with a ReceiptListDataset built from the same receipt in memory. Several tests rely on POSIX
 * calls (geteuid, mkfifo, link).
 */
#include "store/receiptstore.h"

#include "storetesthelpers.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/numbertext.h"
#include "store/receiptdataset.h"
#include "store/receiptlistdataset.h"
#include "store/receiptschema.h"
#include "report/dataset.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace StoreTest;

class TestReceiptStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and before each of its data rows, so no test sees another's
    // files.
    void init();

    void createsMissingFileWithBothTables();
    void createsTablesInEmptyFile();
    void replaceLeavesOneHeaderAndItsItems_data();
    void replaceLeavesOneHeaderAndItsItems();
    void storesTextsIntact_data();
    void storesTextsIntact();
    void storesUnroundedTotal();
    void refusesNulCharacterClearly();
    void failureInTheMiddleKeepsPreviousReceipt_data();
    void failureInTheMiddleKeepsPreviousReceipt();
    void rejectsFileThatIsNoDatabase_data();
    void rejectsFileThatIsNoDatabase();
    void lockedDatabaseFailsClearlyAndRecovers();
    void readOnlyPlacesFailClearly();
    void connectionIsRemovedWithStore();
    void fileChangedDuringReplaceFailsIt_data();
    void fileChangedDuringReplaceFailsIt();
    void refusesForeignSchema_data();
    void refusesForeignSchema();
    void refusesPlacesThatAreNoFile_data();
    void refusesPlacesThatAreNoFile();
    void pathIsNeverUri_data();
    void pathIsNeverUri();

    void datasetHasTheSeventeenFields();
    void datasetPairsItemsWithHeader();
    void datasetKeepsNumbersBeyondADoubleAsText();
    void datasetReportsQueryFailure();
    void datasetReadIsBounded_data();
    void datasetReadIsBounded();
    void schemaIsWrittenAsBefore();
    void heldReceiptsReadAsStored_data();
    void heldReceiptsReadAsStored();

private:
    QString dbPath() const { return m_dir->filePath(u"printdb.mdb"_qs); }
    // A receipt with the given item names; amounts 1, 2, 3 ...
    void storeReceipt(ReceiptStore &store, const QString &customer, const QStringList &items);

    // Kept behind a pointer so init can replace it for each test. The old QTemporaryDir is
    // destroyed at that point, and it removes its folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReceiptStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A temporary folder that could not be made fails the test before any store touches the disk.
    QVERIFY(m_dir->isValid());
}

void TestReceiptStore::storeReceipt(ReceiptStore &store, const QString &customer,
                                    const QStringList &items)
{
    ItemGrid grid;
    QList<QStringList> rows;
    for (int i = 0; i < items.size(); ++i)
        rows << QStringList{items[i], u"个"_qs, u"1"_qs, QString::number(i + 1), QString::number(i + 1)};
    fillGrid(grid, rows);
    ReceiptHeader header;
    header.invoiceDate = QDate(2024, 1, 5);
    header.customer = customer;
    // Tests call this on stores they never opened, so replaceReceipt opens the store itself when
    // needed.
    store.replaceReceipt(header, grid);
}

void TestReceiptStore::createsMissingFileWithBothTables()
{
    ReceiptStore store(dbPath());
    QVERIFY(!QFile::exists(dbPath())); // the constructor does not touch the file
    QVERIFY(!store.isOpen());
    store.open();
    QVERIFY(store.isOpen());
    QVERIFY(QFile::exists(dbPath()));

    // Column order as the tables define it; 编号 is the primary key.
    const Rows fp = query(dbPath(), u"select name, pk from pragma_table_info('fp') order by cid"_qs);
    const Rows xm = query(dbPath(), u"select name, pk from pragma_table_info('xm') order by cid"_qs);
    QStringList fpNames, xmNames;
    for (const auto &row : fp)
        fpNames << row[0].toString();
    for (const auto &row : xm)
        xmNames << row[0].toString();
    QCOMPARE(fpNames, (QStringList{u"开票时间"_qs, u"行业分类"_qs, u"发票号码"_qs, u"顾客名称"_qs, u"地址"_qs,
                                   u"大写金额"_qs, u"开票人"_qs, u"收款人"_qs, u"开票单位"_qs, u"备注"_qs,
                                   u"小写金额"_qs}));
    QCOMPARE(xmNames, (QStringList{u"编号"_qs, u"项目"_qs, u"单位"_qs, u"数量"_qs, u"单价"_qs, u"金额"_qs}));
    QCOMPARE(xm[0][1].toInt(), 1);
}

void TestReceiptStore::createsTablesInEmptyFile()
{
    QFile file(dbPath());
    // A zero-byte file is accepted as an empty database and gets both tables, unlike the non-empty
    // foreign files that rejectsFileThatIsNoDatabase refuses.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ReceiptStore store(dbPath());
    storeReceipt(store, u"甲"_qs, {u"纸"_qs});
    QCOMPARE(query(dbPath(), u"select count(*) from xm"_qs)[0][0].toInt(), 1);
}

void TestReceiptStore::replaceLeavesOneHeaderAndItsItems_data()
{
    QTest::addColumn<int>("oldHeaders");
    QTest::addColumn<int>("oldItems");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty tables, three items") << 0 << 0 << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    // 3 headers and 11 items stand for leftovers from other writers. One header with zero items,
    // and eight items, cover the edges.
    QTest::newRow("stray rows, three items") << 3 << 11 << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    QTest::newRow("stray rows, no items") << 2 << 5 << QStringList{};
    QTest::newRow("eight items") << 1 << 1 << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs,
                                                          u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs};
}

void TestReceiptStore::replaceLeavesOneHeaderAndItsItems()
{
    QFETCH(int, oldHeaders);
    QFETCH(int, oldItems);
    QFETCH(QStringList, items);
    ReceiptStore store(dbPath());
    store.open();
    QStringList stray;
    // The stray rows are written through the test's own connection after open, so the replace must
    // delete rows the store never wrote itself.
    for (int i = 0; i < oldHeaders; ++i)
        stray << u"insert into fp (顾客名称) values ('old')"_qs;
    for (int i = 0; i < oldItems; ++i)
        stray << u"insert into xm (项目) values ('old')"_qs;
    if (!stray.isEmpty())
        query(dbPath(), stray);

    storeReceipt(store, u"新"_qs, items);
    // Exactly one header row is left, whatever was in fp before.
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"新"_qs}}));
    Rows expected;
    for (int i = 0; i < items.size(); ++i)
        expected << QVariantList{i + 1, items[i]}; // 编号 counts from 1 again after the delete
    QCOMPARE(query(dbPath(), u"select 编号, 项目 from xm order by 编号"_qs), expected);
}

void TestReceiptStore::storesTextsIntact_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("O'Neil") << u"O'Neil"_qs;
    QTest::newRow("sql-looking") << u"'); drop table fp; --"_qs;
    QTest::newRow("leading zeros and spaces") << u" 007 "_qs;
    QTest::newRow("number-like") << u"1.50e3"_qs;
    QString control;
    // Covers every C0 control from U+0001 to U+001F, plus DEL. U+0000 is left out because
    // refusesNulCharacterClearly shows the store rejects it.
    for (char16_t c = 1; c < 32; ++c)
        control += QChar(c);
    control += QChar(0x7f);
    QTest::newRow("control characters") << control;
    // Characters outside the BMP take surrogate pairs in QString and must come back as the same
    // whole code points.
    QTest::newRow("non-BMP") << (u"笑"_qs + QString::fromUcs4(U"\U0001F600\U00020BB7"));
    QString large;
    // Appends until the text reaches at least 10 * 1024 UTF-16 units.
    while (large.size() < 10 * 1024)
        large += u"票据O'Neil "_qs;
    QTest::newRow("10 KB") << large;
}

void TestReceiptStore::storesTextsIntact()
{
    QFETCH(QString, text);
    ReceiptStore store(dbPath());
    ReceiptHeader header;
    header.invoiceDate = QDate(2024, 1, 5);
    // Every text field gets the same value, so one loop can check them all.
    header.category = header.number = header.customer = header.address = header.capitals = text;
    header.issuer = header.payee = header.remark = text;
    ItemGrid grid;
    // The item must not be blank, so it gets a prefix; the other cells hold the text alone.
    fillGrid(grid, {{u"x"_qs + text, text, text, text, text}});
    store.replaceReceipt(header, grid);

    const Rows fp = query(dbPath(), u"select 行业分类,发票号码,顾客名称,地址,大写金额,开票人,收款人,备注 from fp"_qs);
    QCOMPARE(fp.size(), 1);
    for (const QVariant &value : fp[0]) {
        // The value must come back as text with its zeros, spaces and exponent as written, e.g. '
        // 007 ' and '1.50e3' stay strings.
        QCOMPARE(value.typeId(), QMetaType::QString);
        QCOMPARE(value.toString(), text);
    }
    const Rows xm = query(dbPath(), u"select 项目,单位,数量,单价,金额 from xm"_qs);
    QCOMPARE(xm, (Rows{{u"x"_qs + text, text, text, text, text}}));
}

void TestReceiptStore::storesUnroundedTotal()
{
    ReceiptStore store(dbPath());
    ItemGrid grid;
    // The amounts 10 and 2.345 add up to 12.345. That sum is stored as text with all three
    // decimals, whatever the capitals field says.
    fillGrid(grid, {{u"a"_qs, {}, {}, {}, u"10"_qs}, {u"b"_qs, {}, {}, {}, u"2.345"_qs}});
    ReceiptHeader header;
    header.capitals = u"壹拾贰圆叁角伍分"_qs; // what the line rule gives, rounded to the fen
    store.replaceReceipt(header, grid);
    QCOMPARE(query(dbPath(), u"select 小写金额, 大写金额 from fp"_qs),
             (Rows{{u"12.345"_qs, u"壹拾贰圆叁角伍分"_qs}}));
}

void TestReceiptStore::refusesNulCharacterClearly()
{
    ReceiptStore store(dbPath());
    storeReceipt(store, u"上一张"_qs, {u"p"_qs});
    try {
        // The NUL sits in the second item of a two-item receipt. The checks after the catch show
        // that neither the new header nor item a reached the file.
        storeReceipt(store, u"这一张"_qs, {u"a"_qs, u"b"_qs + QChar(0) + u"c"_qs});
        QFAIL("a NUL character was accepted");
    } catch (const Error &error) {
        // The message names the code point as U+0000.
        QVERIFY2(error.message().contains(u"U+0000"_qs), qPrintable(error.message()));
    }
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"上一张"_qs}}));
    QCOMPARE(query(dbPath(), u"select 项目 from xm"_qs), (Rows{{u"p"_qs}}));
}

void TestReceiptStore::failureInTheMiddleKeepsPreviousReceipt_data()
{
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<QString>("databaseMessage");
    // Each sabotage makes a different step of the replace fail: a dropped item column, a trigger
    // that aborts at the third item, a dropped header column, or a missing xm table. The store is
    // already open when the sabotage happens, so its schema check on opening does not run again
    // and SQLite's own error text comes through.
    QTest::newRow("item column dropped")
        << u"alter table xm drop column 金额"_qs << u"has no column named 金额"_qs;
    QTest::newRow("third item refused")
        << u"create trigger refuse before insert on xm when new.项目 = 'c' "
           "begin select raise(abort, 'item c refused'); end"_qs
        << u"item c refused"_qs;
    QTest::newRow("header column dropped")
        << u"alter table fp drop column 备注"_qs << u"has no column named 备注"_qs;
    QTest::newRow("item table missing") << u"drop table xm"_qs << u"no such table: xm"_qs;
}

void TestReceiptStore::failureInTheMiddleKeepsPreviousReceipt()
{
    QFETCH(QString, sabotage);
    QFETCH(QString, databaseMessage);
    ReceiptStore store(dbPath());
    storeReceipt(store, u"上一张"_qs, {u"p"_qs, u"q"_qs});
    query(dbPath(), sabotage);
    const Rows headerBefore = query(dbPath(), u"select * from fp"_qs);
    // With xm dropped there is nothing to read back, so only the header is compared afterwards.
    const bool hasItems = sabotage != u"drop table xm";
    const Rows itemsBefore = hasItems ? query(dbPath(), u"select * from xm"_qs) : Rows{};

    try {
        // Four items, so the trigger row fails only after a and b were already inserted in the
        // same replace.
        storeReceipt(store, u"这一张"_qs, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs});
        QFAIL("the replace should have failed");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(databaseMessage), qPrintable(error.message()));
        // The message carries the path in native separators.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(dbPath())), qPrintable(error.message()));
    }
    // The whole header row must be back exactly as before. Index 3 is 顾客名称 in fp's column order.
    QCOMPARE(query(dbPath(), u"select * from fp"_qs), headerBefore);
    QCOMPARE(headerBefore.size(), 1);
    QCOMPARE(headerBefore[0][3].toString(), u"上一张"_qs);
    if (hasItems)
        QCOMPARE(query(dbPath(), u"select * from xm"_qs), itemsBefore);
}

void TestReceiptStore::rejectsFileThatIsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray random(4096, '\0');
    // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("random bytes") << random << u"不是票据数据库"_qs;
    QTest::newRow("text") << QByteArray("fp,xm\n1,2\n") << u"不是票据数据库"_qs;
    QTest::newRow("short") << QByteArray("S") << u"不是票据数据库"_qs;
    // The right header and garbage after it: SQLite itself finds that out, on the first read.
    QTest::newRow("header then garbage") << QByteArray("SQLite format 3", 16) + random << u"损坏"_qs;
}

void TestReceiptStore::rejectsFileThatIsNoDatabase()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    {
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ReceiptStore store(dbPath());
    // The first attempt opens and the second replaces. Each must fail the same way, leave the
    // store closed, leave the bytes untouched, and leave no extra file such as a journal beside
    // the database.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                store.open();
            else
                storeReceipt(store, u"甲"_qs, {u"纸"_qs});
            QFAIL("a file that is no database was accepted");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(dbPath())), qPrintable(error.message()));
        }
        QVERIFY(!store.isOpen());
        QCOMPARE(fileBytes(dbPath()), bytes);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"printdb.mdb"_qs});
    }
    // Once the operator moves the file away, the same store creates a new database.
    QVERIFY(QFile::rename(dbPath(), dbPath() + u".bad"_qs));
    // The same store object, after two refusals, creates a new database at the freed path.
    storeReceipt(store, u"甲"_qs, {u"纸"_qs});
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"甲"_qs}}));
    // The moved file still holds exactly the bytes written at the start.
    QCOMPARE(fileBytes(dbPath() + u".bad"_qs), bytes);
}

void TestReceiptStore::lockedDatabaseFailsClearlyAndRecovers()
{
    {
        ReceiptStore first(dbPath());
        // A scope of its own, so the first store and its connection are gone before the lock test
        // starts.
        storeReceipt(first, u"上一张"_qs, {u"p"_qs});
    }
    ReceiptStore store(dbPath());
    // With a 200 ms busy timeout, SQLite waits that long for the lock before each attempt fails,
    // which keeps the test short.
    store.setBusyTimeout(200);
    store.open();

    const QString lockerName = u"locker"_qs;
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(u"QSQLITE"_qs, lockerName);
        locker.setDatabaseName(dbPath());
        QVERIFY(locker.open());
        QSqlQuery lock(locker);
        // begin exclusive holds the file's lock until the rollback below.
        QVERIFY(lock.exec(u"begin exclusive"_qs));
        const QByteArray bytes = fileBytes(dbPath());

        // late has not opened yet, so it meets the lock on first access. store is already open and
        // meets the lock while writing.
        ReceiptStore late(dbPath());
        late.setBusyTimeout(200);
        for (ReceiptStore *target : {&store, &late}) {
            try {
                storeReceipt(*target, u"这一张"_qs, {u"a"_qs});
                QFAIL("the locked database was written");
            } catch (const Error &error) {
                // The message carries both the program's own wording and SQLite's 'database is
                // locked'.
                QVERIFY2(error.message().contains(u"正被其他程序占用"_qs), qPrintable(error.message()));
                QVERIFY2(error.message().contains(u"database is locked"_qs), qPrintable(error.message()));
            }
        }
        // Neither attempt changed a byte of the file while it was locked.
        QCOMPARE(fileBytes(dbPath()), bytes);
        QVERIFY(lock.exec(u"rollback"_qs));
        // Once the lock is gone, the same objects write.
        storeReceipt(late, u"这一张"_qs, {u"a"_qs});
        // The connection is closed and its handles leave scope before removeDatabase, which Qt
        // needs in order to drop a connection that is no longer in use.
        locker.close();
    }
    QSqlDatabase::removeDatabase(lockerName);
    // store failed earlier but writes again. Its replace overwrites late's receipt, so a single
    // header remains.
    storeReceipt(store, u"再一张"_qs, {u"b"_qs});
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"再一张"_qs}}));
}

void TestReceiptStore::readOnlyPlacesFailClearly()
{
    // Root passes permission checks, so the read-only cases would not fail there.
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind root");
    {
        ReceiptStore first(dbPath());
        storeReceipt(first, u"上一张"_qs, {u"p"_qs});
    }
    const QString folder = m_dir->path();
    // Owner read only: the store must refuse to write the file and keep the old receipt.
    QVERIFY(QFile::setPermissions(dbPath(), QFile::ReadOwner));
    try {
        ReceiptStore store(dbPath());
        storeReceipt(store, u"这一张"_qs, {u"a"_qs});
        QFAIL("a read-only file was written");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(u"只读"_qs), qPrintable(error.message()));
    }
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"上一张"_qs}}));
    // Write permission is restored before the next case, so that only the folder's permissions
    // make it fail.
    QVERIFY(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner));

    // A writable file in a read-only folder: SQLite cannot make its journal beside it.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    try {
        ReceiptStore store(dbPath());
        storeReceipt(store, u"这一张"_qs, {u"a"_qs});
        QFAIL("a database in a read-only folder was written");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(u"只读"_qs), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(folder)), qPrintable(error.message()));
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"上一张"_qs}}));

    // A read-only folder: no new file can be made there.
    const QString sub = folder + u"/locked"_qs;
    QVERIFY(QDir().mkdir(sub));
    QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    try {
        // The file does not exist yet, so open must create it in a folder that allows no new
        // entries.
        ReceiptStore store(sub + u"/printdb.mdb"_qs);
        store.open();
        QFAIL("a database was created in a read-only folder");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(sub)), qPrintable(error.message()));
    }
    QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestReceiptStore::connectionIsRemovedWithStore()
{
    const QStringList before = QSqlDatabase::connectionNames();
    {
        ReceiptStore a(dbPath());
        ReceiptStore b(dbPath()); // two stores on one file coexist
        storeReceipt(a, u"甲"_qs, {u"纸"_qs});
        storeReceipt(b, u"乙"_qs, {u"笔"_qs});
        // Opening the dataset adds no connection of its own: two stores account for exactly two
        // new names.
        b.dataset().open();
        QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() + 2);
    }
    // Once both stores are destroyed the names are exactly as before, so each store removes its
    // own named connection.
    QCOMPARE(QSqlDatabase::connectionNames(), before);
}

void TestReceiptStore::fileChangedDuringReplaceFailsIt_data()
{
    QTest::addColumn<QString>("faultBefore");
    QTest::addColumn<bool>("replaced");
    const QStringList statements = {u"delete from fp"_qs, u"delete from xm"_qs, u"insert into fp"_qs,
                                    u"insert into xm"_qs, u"commit"_qs};
    // For each of the five statements there are two rows: just before that statement runs, the
    // file is either swapped for other.mdb or simply deleted.
    for (const QString &statement : statements) {
        QTest::addRow("replaced before %s", qPrintable(statement)) << statement << true;
        QTest::addRow("deleted before %s", qPrintable(statement)) << statement << false;
    }
}

// The file is moved away (kept under another name, as a hard link keeps a deleted file's
// contents) right before one statement of the replace; another database may take its place.
void TestReceiptStore::fileChangedDuringReplaceFailsIt()
{
    QFETCH(QString, faultBefore);
    QFETCH(bool, replaced);
    const QString original = m_dir->filePath(u"original.mdb"_qs);
    const QString other = m_dir->filePath(u"other.mdb"_qs);
    ReceiptStore store(dbPath());
    storeReceipt(store, u"上一张"_qs, {u"p"_qs, u"q"_qs});
    {
        ReceiptStore otherStore(other);
        storeReceipt(otherStore, u"别的"_qs, {u"x"_qs});
    }
    const QByteArray originalBytes = fileBytes(dbPath());
    const QByteArray otherBytes = fileBytes(other);

    bool faulted = false;
    // The hook receives each statement's text before the store runs it. faulted makes the move
    // happen only once, at the first statement that starts with faultBefore.
    store.setStatementHook([&](const QString &statement) {
        if (faulted || !statement.startsWith(faultBefore))
            return;
        faulted = true;
        // The hard link keeps the original contents reachable as original.mdb after the path is
        // removed, so the test can prove nothing of the new receipt reached them.
        QCOMPARE(::link(qPrintable(dbPath()), qPrintable(original)), 0);
        QVERIFY(QFile::remove(dbPath()));
        if (replaced)
            QVERIFY(QFile::rename(other, dbPath()));
    });
    try {
        storeReceipt(store, u"这一张"_qs, {u"a"_qs, u"b"_qs});
        QFAIL("the replace went on in a file that was moved away");
    } catch (const Error &error) {
        // The message says that the file was deleted or replaced and that the save was undone in
        // full.
        QVERIFY2(error.message().contains(u"被删除或被另一个文件替换"_qs), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"本次保存已全部撤销"_qs), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(dbPath())), qPrintable(error.message()));
    }
    QVERIFY(faulted);
    QCOMPARE(fileBytes(original), originalBytes);
    // After the failure the path holds other.mdb's unchanged bytes if it was replaced, and nothing
    // if it was deleted.
    QCOMPARE(QFileInfo::exists(dbPath()), replaced);
    if (replaced)
        QCOMPARE(fileBytes(dbPath()), otherBytes);
    QCOMPARE(query(original, u"select 顾客名称 from fp"_qs), (Rows{{u"上一张"_qs}}));

    // The next replace uses what is at the path now.
    store.setStatementHook({});
    // With the hook cleared, the replace works on whatever now sits at the path: it creates a new
    // database where the file was deleted, and overwrites other's receipt where it was swapped.
    storeReceipt(store, u"再一张"_qs, {u"c"_qs});
    QCOMPARE(query(dbPath(), u"select 顾客名称 from fp"_qs), (Rows{{u"再一张"_qs}}));
    QCOMPARE(query(dbPath(), u"select 项目 from xm"_qs), (Rows{{u"c"_qs}}));
    QCOMPARE(fileBytes(original), originalBytes);
}

void TestReceiptStore::refusesForeignSchema_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("message");
    QTest::newRow("trigger on xm")
        << QStringList{u"create trigger t after insert on xm begin "
                       "update xm set 金额 = '70' where rowid = new.rowid; end"_qs}
        << u"触发器“t”"_qs;
    QTest::newRow("trigger on fp")
        << QStringList{u"create trigger keep before delete on fp begin select 1; end"_qs}
        << u"触发器“keep”"_qs;
    QTest::newRow("view beside the tables")
        << QStringList{u"create view v as select * from xm"_qs} << u"视图“v”"_qs;
    // A view named xm can offer exactly the right columns while returning rows without end, so it
    // must be refused because it is a view, not for its columns.
    QTest::newRow("recursive view named xm")
        << QStringList{u"drop table xm"_qs,
                       u"create view xm as with recursive c(n) as (select 1 union all select n + 1 from c) "
                       "select n as 编号, '' as 项目, '' as 单位, '' as 数量, '' as 单价, '' as 金额 from c"_qs}
        << u"视图“xm”"_qs;
    QTest::newRow("extra table") << QStringList{u"create table log (x)"_qs} << u"多余的表“log”"_qs;
    QTest::newRow("missing table") << QStringList{u"drop table fp"_qs} << u"缺少表 fp"_qs;
    QTest::newRow("missing column") << QStringList{u"alter table xm drop column 金额"_qs} << u"表 xm 的列"_qs;
    QTest::newRow("extra column") << QStringList{u"alter table fp add column 税号 TEXT"_qs} << u"税号"_qs;
    // A REAL column would turn typed numbers into floats. Any declared type other than the TEXT
    // the schema writes is refused.
    QTest::newRow("numeric column")
        << QStringList{u"drop table xm"_qs,
                       u"create table xm (编号 INTEGER PRIMARY KEY, 项目 TEXT, 单位 TEXT, 数量 REAL, 单价 TEXT, 金额 TEXT)"_qs}
        << u"数量 REAL"_qs;
    // A generated column adds a name the schema does not have, and the message names it.
    QTest::newRow("generated column")
        << QStringList{u"alter table xm add column 合计 TEXT generated always as (数量 || 单价)"_qs}
        << u"合计"_qs;
}

void TestReceiptStore::refusesForeignSchema()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, message);
    {
        ReceiptStore first(dbPath());
        storeReceipt(first, u"上一张"_qs, {u"p"_qs});
    }
    // All changes are made through the test's connection after the first store is gone.
    query(dbPath(), changes);
    const QByteArray bytes = fileBytes(dbPath());
    ReceiptStore store(dbPath());
    // Three ways in (open, replace, and the dataset's open) must each fail with the same message,
    // leave the store closed and leave the file byte for byte unchanged.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            if (attempt == 0)
                store.open();
            else if (attempt == 1)
                storeReceipt(store, u"这一张"_qs, {u"a"_qs});
            else
                store.dataset().open();
            QFAIL("a database with foreign tables was used");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QVERIFY2(error.message().contains(u"不是本程序的票据数据库"_qs), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(dbPath())), qPrintable(error.message()));
        }
        QVERIFY(!store.isOpen());
        QCOMPARE(fileBytes(dbPath()), bytes);
    }
}

void TestReceiptStore::refusesPlacesThatAreNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("fifo") << u"fifo"_qs << u"不是普通文件"_qs;
    QTest::newRow("device") << u"device"_qs << u"不是普通文件"_qs;
    QTest::newRow("folder") << u"folder"_qs << u"文件夹"_qs;
}

void TestReceiptStore::refusesPlacesThatAreNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString path = dbPath();
    // mkfifo makes a named pipe at the path, the device row uses /dev/null in place of dbPath, and
    // the folder row makes a directory of that name.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(qPrintable(path), 0600), 0);
    else if (kind == u"device")
        path = u"/dev/null"_qs;
    else
        QVERIFY(QDir().mkdir(path));
    ReceiptStore store(path);
    try {
        // A FIFO opened for reading would block here for good.
        storeReceipt(store, u"甲"_qs, {u"纸"_qs});
        QFAIL("a place that is no file was used as the database");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    // A refused place never leaves the store marked open.
    QVERIFY(!store.isOpen());
}

void TestReceiptStore::pathIsNeverUri_data()
{
    QTest::addColumn<QString>("name");
    // SQLite can read names starting with file: as URIs and treats :memory: as an in-memory
    // database. Here each one must become a plain file of exactly that name.
    QTest::newRow("memory uri") << u"file:x.mdb?mode=memory"_qs;
    QTest::newRow("read-only uri") << u"file:printdb.mdb?mode=ro"_qs;
    QTest::newRow("memory name") << u":memory:"_qs;
}

// Whatever the name looks like, it is a file of that name in the working folder.
void TestReceiptStore::pathIsNeverUri()
{
    QFETCH(QString, name);
    const QString previous = QDir::currentPath();
    // A relative name resolves against the working folder, so it is switched to the temporary
    // folder and restored once the store is destroyed.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    {
        ReceiptStore store(name);
        storeReceipt(store, u"甲"_qs, {u"纸"_qs});
    }
    QVERIFY(QDir::setCurrent(previous));
    const QString file = m_dir->path() + u'/' + name;
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(query(file, u"select 顾客名称 from fp"_qs), (Rows{{u"甲"_qs}}));
    // Nothing was written under the test's usual printdb.mdb path.
    QVERIFY(!QFile::exists(dbPath()));
}

void TestReceiptStore::datasetHasTheSeventeenFields()
{
    ReceiptStore store(dbPath());
    report::Dataset &dataset = store.dataset();
    // The dataset carries the name the report looks up, whether or not the store has been opened.
    QCOMPARE(dataset.name(), u"frxDBDataset1"_qs);
    QCOMPARE(dataset.fieldNames(),
             (QStringList{u"编号"_qs, u"项目"_qs, u"单位"_qs, u"数量"_qs, u"单价"_qs, u"金额"_qs,
                          u"开票时间"_qs, u"行业分类"_qs, u"发票号码"_qs, u"顾客名称"_qs, u"地址"_qs,
                          u"大写金额"_qs, u"开票人"_qs, u"收款人"_qs, u"开票单位"_qs, u"备注"_qs,
                          u"小写金额"_qs}));
    // The fields are xm's six followed by fp's eleven, so 项目 is 1 and 小写金额 is 16.
    QCOMPARE(dataset.fieldIndex(u"小写金额"_qs), 16);
    QCOMPARE(dataset.fieldIndex(u"项目"_qs), 1);
    // Lookup is exact: a trailing space or any other name gives -1.
    QCOMPARE(dataset.fieldIndex(u"金额 "_qs), -1);
    QCOMPARE(dataset.fieldIndex(u"amount"_qs), -1);
}

void TestReceiptStore::datasetKeepsNumbersBeyondADoubleAsText()
{
    ReceiptStore store(dbPath());
    ItemGrid grid;
    // 1e400 is beyond a double's range while 1E3 parses to 1000.0. The amount is left empty.
    fillGrid(grid, {{u"纸"_qs, u"包"_qs, u"1e400"_qs, u"1E3"_qs, QString()}});
    store.replaceReceipt(ReceiptHeader{}, grid);
    report::Dataset &dataset = store.dataset();
    dataset.open();
    QCOMPARE(dataset.rowCount(), 1);
    // "inf" would be a number nobody typed; the text prints as typed, as the grid shows it.
    QCOMPARE(dataset.value(0, 3), QVariant(u"1e400"_qs));
    // A number that parses within range does come as a double.
    QCOMPARE(dataset.value(0, 4), QVariant(1000.0));
    dataset.close();
}

void TestReceiptStore::datasetPairsItemsWithHeader()
{
    ReceiptStore store(dbPath());
    ItemGrid grid;
    fillGrid(grid, {{u"纸"_qs, u"包"_qs, u"007"_qs, u"3.5"_qs, u"7"_qs},
                    {u"笔"_qs, u"支"_qs, QString(), u" 1E2 "_qs, u"abc"_qs}});
    // The header fields in order: date, category, number, customer, address, capitals, issuer,
    // payee, remark.
    const ReceiptHeader header{QDate(2024, 1, 5), u"餐饮"_qs, u"007"_qs, u"O'Neil"_qs, u"路"_qs,
                               u"柒圆整"_qs, u"张"_qs, u"李"_qs, u"注"_qs};
    store.replaceReceipt(header, grid);

    report::Dataset &dataset = store.dataset();
    QVERIFY(!dataset.isOpen());
    dataset.open();
    QVERIFY(dataset.isOpen());
    QCOMPARE(dataset.rowCount(), 2);
    // Numbers come as doubles (the report formats them), everything else as stored text.
    const QVariantList expected[] = {
        {qlonglong(1), u"纸"_qs, u"包"_qs, 7.0, 3.5, 7.0, u"5 Jan 2024"_qs, u"餐饮"_qs, u"007"_qs,
         u"O'Neil"_qs, u"路"_qs, u"柒圆整"_qs, u"张"_qs, u"李"_qs, QVariant(), u"注"_qs, 7.0},
        {qlonglong(2), u"笔"_qs, u"支"_qs, u""_qs, 100.0, u"abc"_qs, u"5 Jan 2024"_qs, u"餐饮"_qs,
         u"007"_qs, u"O'Neil"_qs, u"路"_qs, u"柒圆整"_qs, u"张"_qs, u"李"_qs, QVariant(), u"注"_qs, 7.0},
    };
    for (int row = 0; row < 2; ++row) {
        for (int field = 0; field < 17; ++field) {
            const QVariant value = dataset.value(row, field);
            const QVariant &want = expected[row][field];
            // Each value must match in nullness and text form, and must be a double wherever the
            // expected value is a double. 编号 may therefore come as any integer type.
            QVERIFY2(value.isNull() == want.isNull() && value.toString() == want.toString()
                         && (want.typeId() != QMetaType::Double || value.typeId() == QMetaType::Double),
                     qPrintable(u"row %1 field %2: %3"_qs.arg(row).arg(dataset.fieldNames()[field],
                                                                    value.toString())));
        }
    }
    // A row past the end gives an invalid QVariant rather than failing.
    QVERIFY(!dataset.value(2, 0).isValid());

    // A snapshot: later changes show only after the next open.
    storeReceipt(store, u"新"_qs, {});
    // The open dataset still holds its two rows though the file now has none.
    QCOMPARE(dataset.rowCount(), 2);
    dataset.close();
    QVERIFY(!dataset.isOpen());
    // Closing empties the dataset.
    QCOMPARE(dataset.rowCount(), 0);
    dataset.open();
    QCOMPARE(dataset.rowCount(), 0); // no item lines: no rows, even with a header stored
}

void TestReceiptStore::datasetReportsQueryFailure()
{
    ReceiptStore store(dbPath());
    store.open();
    // fp is dropped behind the open store's back. Opening the dataset then reports SQLite's error
    // text.
    query(dbPath(), u"drop table fp"_qs);
    try {
        store.dataset().open();
        QFAIL("the query over a missing table succeeded");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(u"no such table: fp"_qs), qPrintable(error.message()));
    }
    // A failed open leaves the dataset closed.
    QVERIFY(!store.dataset().isOpen());

    // With fp recreated with only its first column, the error names a missing header column such
    // as 行业分类.
    query(dbPath(), u"create table fp (开票时间 TEXT)"_qs);
    try {
        store.dataset().open();
        QFAIL("the query without the header columns succeeded");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(u"行业分类"_qs), qPrintable(error.message()));
    }
}

void TestReceiptStore::datasetReadIsBounded_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("timeLimitMs"); // short only where nothing but the time limit can end it
    QTest::addColumn<QString>("message");
    const QString endless = u"create view xm as with recursive c(n) as (select 1 union all select n + 1 from c) "
                            "select n as 编号, '' as 项目, '' as 单位, '' as 数量, '' as 单价, '' as 金额 from c"_qs;
    QTest::newRow("too many rows")
        << QStringList{u"insert into xm (项目) with recursive c(n) as "
                       "(select 1 union all select n + 1 from c where n < 10001) select 'x' from c"_qs}
        << 600000 << u"超过 10000 行"_qs;
    // The view yields rows forever, so only the 300 ms limit ends the read.
    QTest::newRow("endless view") << QStringList{u"drop table xm"_qs, endless} << 300 << u"已停止"_qs;
    // With n < 0 no row ever matches, so the read never produces a row and only time can stop it.
    QTest::newRow("endless search")
        << QStringList{u"drop table xm"_qs, endless + u" where n < 0"_qs} << 300 << u"已停止"_qs;
}

// The tables are changed behind the store's back after it opened them: the report's read still
// ends, with a message.
void TestReceiptStore::datasetReadIsBounded()
{
    QFETCH(QStringList, changes);
    QFETCH(int, timeLimitMs);
    QFETCH(QString, message);
    ReceiptStore store(dbPath());
    storeReceipt(store, u"甲"_qs, {u"纸"_qs});
    // The limit is set on the store and applies to the dataset's read.
    store.setReadTimeLimit(timeLimitMs);
    query(dbPath(), changes);
    try {
        store.dataset().open();
        QFAIL("an endless read ended with rows");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        // This message is checked for the path exactly as given, not in native separators.
        QVERIFY2(error.message().contains(dbPath()), qPrintable(error.message()));
    }
    QVERIFY(!store.dataset().isOpen());
}

void TestReceiptStore::schemaIsWrittenAsBefore()
{
    // printdb.mdb files exist that other programs read: the tables are created with exactly these
    // statements, and SQLite keeps their text.
    const QStringList statements = {
        u"create table fp (开票时间 TEXT, 行业分类 TEXT, 发票号码 TEXT, 顾客名称 TEXT, 地址 TEXT, "
        "大写金额 TEXT, 开票人 TEXT, 收款人 TEXT, 开票单位 TEXT, 备注 TEXT, 小写金额 TEXT)"_qs,
        u"create table xm (编号 INTEGER PRIMARY KEY, 项目 TEXT, 单位 TEXT, 数量 TEXT, 单价 TEXT, 金额 TEXT)"_qs,
    };
    // The store's create statements must match these texts exactly.
    QCOMPARE(ReceiptSchema::createStatements(), statements);

    ReceiptStore store(dbPath());
    store.open();
    // Sorting by name gives fp before xm.
    const Rows written = query(dbPath(), u"select sql from sqlite_master where type = 'table' order by name"_qs);
    QCOMPARE(written.size(), 2);
    // SQLite writes the statement's first two words in capitals.
    QCOMPARE(written[0][0].toString(), u"CREATE TABLE"_qs + statements[0].mid(12));
    QCOMPARE(written[1][0].toString(), u"CREATE TABLE"_qs + statements[1].mid(12));
}

void TestReceiptStore::heldReceiptsReadAsStored_data()
{
    QTest::addColumn<QList<QStringList>>("lines");
    QTest::addColumn<QString>("remark");
    const auto line = [](const char *item, const char *quantity, const char *price, const char *amount) {
        return QStringList{QString::fromUtf8(item), u"个"_qs, QString::fromUtf8(quantity),
                           QString::fromUtf8(price), QString::fromUtf8(amount)};
    };
    QTest::newRow("two lines") << QList<QStringList>{line("打印纸", "2", "125", "250"), line("碳带", "5", "18.5", "92.5")}
                               << u"月结"_qs;
    // The blank item gets no xm row, but its amount 7 still counts in the total.
    QTest::newRow("unnamed line between") << QList<QStringList>{line("纸", "1", "1", "1"), line("  ", "", "", "7"),
                                                                line("墨", "", "", "3")}
                                          << QString();
    // Numbers as typed, such as 007, 1e3, 1e400, abc and -0, must convert the same way on both
    // sides.
    QTest::newRow("numbers as typed") << QList<QStringList>{line("甲", "007", "1.50", "1e3"), line("乙", "abc", "", "1e400"),
                                                            line("丙", "-0", "", "")}
                                      << u"it's \"quoted\""_qs;
    // With no named line both datasets have zero rows, and the loop below compares nothing.
    QTest::newRow("no named line") << QList<QStringList>{line("", "1", "2", "2")} << QString();
    QList<QStringList> eight;
    for (int i = 1; i <= 8; ++i)
        eight << line(qPrintable(u"第%1项"_qs.arg(i)), "1", "0.1", "0.1");
    QTest::newRow("eight lines") << eight << u"满"_qs;
}

void TestReceiptStore::heldReceiptsReadAsStored()
{
    QFETCH(QList<QStringList>, lines);
    QFETCH(QString, remark);
    // Each value as the report sees it: null, a number or a text, and what it holds.
    const auto describe = [](const QVariant &value) {
        if (value.isNull())
            return u"null"_qs;
        switch (value.typeId()) {
        case QMetaType::Double:
            // Seventeen significant digits make any difference between two doubles show up in the
            // text.
            return u"double "_qs + QString::number(value.toDouble(), 'g', 17);
        case QMetaType::Int:
        case QMetaType::LongLong:
            return u"integer "_qs + value.toString();
        case QMetaType::QString:
            return u"text "_qs + value.toString();
        default:
            return u"other "_qs + value.toString();
        }
    };
    ItemGrid grid;
    // setLines fills the grid from the same lines handed to the held receipt.
    grid.setLines(lines);
    ReceiptHeader header;
    header.invoiceDate = QDate(2026, 12, 1);
    header.category = u"零售"_qs;
    header.number = u"000301"_qs;
    header.customer = u"北京泓穆科技有限公司"_qs;
    header.address = u"海淀区"_qs;
    header.capitals = u"叁佰肆拾贰圆伍角"_qs;
    header.issuer = u"张三"_qs;
    header.payee = u"李四"_qs;
    header.remark = remark;

    ReceiptStore store(dbPath());
    store.replaceReceipt(header, grid);
    report::Dataset &stored = store.dataset();
    stored.open();
    const QString point = QLocale().decimalPoint();
    // The held receipt's total comes from the grid's column total, using the default locale's
    // decimal point when it is one character and '.' otherwise.
    const QString total = NumberText::format(grid.columnTotal(), point.size() == 1 ? point.front() : QChar(u'.'));
    // The in-memory dataset takes each receipt as header, total text and lines, without any
    // database.
    ReceiptListDataset held(QList<ReceiptListDataset::Receipt>{{header, total, lines}});
    held.open();

    QCOMPARE(held.name(), stored.name());
    QCOMPARE(held.fieldNames(), stored.fieldNames());
    QCOMPARE(held.rowCount(), stored.rowCount());
    for (int row = 0; row < stored.rowCount(); ++row) {
        QStringList fromStore, fromMemory;
        for (int field = 0; field < stored.fieldNames().size(); ++field) {
            fromStore << describe(stored.value(row, field));
            fromMemory << describe(held.value(row, field));
        }
        // Comparing the described values row by row makes a held receipt print exactly like the
        // one read back from the file.
        QCOMPARE(fromMemory, fromStore);
    }
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which QSqlDatabase connections require.
QTEST_GUILESS_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"

/*
 * Tests how ReceiptBatch turns table rows into receipts and how ColumnMatch assigns file columns
 * to receipt fields. Each test builds a BatchTable with the local table helper and matches its
 * header through ColumnMatch, which a ColumnMapping can steer. It then passes both to
 * ReceiptBatch::fromTable, which yields receipts or refusals that name a file row and column.
 * BatchDataset serves the receipts one at a time through select. fromJournal rebuilds receipts
 * from journal records, and their fingerprints must come back unchanged.
 */
#include "batch/batchdataset.h"
#include "batch/batchtable.h"
#include "batch/columnmatch.h"
#include "batch/receiptbatch.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "journal/journalrecord.h"

#include <QTest>

// Lets BatchTable be a QTest data column in refusals_data and be read back with QFETCH.
Q_DECLARE_METATYPE(BatchTable)

namespace {

// Decodes each literal explicitly as UTF-8, so the Chinese column names arrive intact as QStrings.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// A table from CSV-like lines, rows numbered as a spreadsheet shows them (header is row 1).
BatchTable table(std::initializer_list<const char *> lines)
{
    BatchTable t;
    // The header counts as row 1, so the first data line is row 2, which is the number refusals
    // report.
    int fileRow = 0;
    for (const char *line : lines) {
        ++fileRow;
        // Splits on every comma with no quoting, so a cell cannot hold a comma; empty parts are
        // kept, and the tests use them as blank cells.
        const QStringList cells = QString::fromUtf8(line).split(u',');
        if (fileRow == 1)
            t.columns = cells;
        else
            t.rows.append({fileRow, cells});
    }
    return t;
}

} // namespace

// Rows into receipts, checked as the grid checks a receipt; columns matched by name and synonym.
class TestReceiptBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsMakeReceipts();
    void refusals_data();
    void refusals();
    void columnsMatch_data();
    void columnsMatch();
    void mappingDecides();
    void setAsideColumnFillsNothing();
    void datasetGivesWhatTheStoreWould();
    void journalReceiptsPrintAgainAsKept_data();
    void journalReceiptsPrintAgainAsKept();
};

void TestReceiptBatch::rowsMakeReceipts()
{
    const BatchTable t = table({"发票号码,顾客名称,项目,数量,单价,金额",
                                "000301,甲,打印纸,2,125,250.00",
                                "000301,,碳带,5,18.5,",  // blank header cell: the receipt's value
                                ",乙,物业费,1,320,",      // blank number: a receipt by itself
                                ",丙,水费,,,47.5",
                                "000302,丁,电费,10,0.7,7"});
    // Rows 2 and 3 share 000301 and make one receipt; rows 4 and 5 have blank numbers, so each
    // stands alone; row 6 opens 000302, giving four receipts in all.
    const ReceiptBatch batch = ReceiptBatch::fromTable(t, ColumnMatch(t.columns), QDate(2026, 12, 13));
    QVERIFY2(batch.refusals.isEmpty(), qPrintable(batch.refusals.value(0).text()));
    QCOMPARE(batch.receipts.size(), 4);
    const BatchReceipt &first = batch.receipts[0];
    QCOMPARE(first.firstRow, 2);
    QCOMPARE(first.lastRow, 3);
    QCOMPARE(first.header.customer, QStringLiteral("甲"));
    QCOMPARE(first.header.invoiceDate, QDate(2026, 12, 13)); // no date column: today, as store
    QCOMPARE(first.lines.size(), 2);
    QCOMPARE(first.lines[1].value(4), QStringLiteral("92.5")); // computed by the line rule
    // 250 + 5 × 18.5 = 250 + 92.5 = 342.5, written without trailing zeros.
    QCOMPARE(first.total, QStringLiteral("342.5"));
    QCOMPARE(first.header.capitals, QStringLiteral("叁佰肆拾贰圆伍角"));
    // A blank number stays empty; none is made up.
    QCOMPARE(batch.receipts[1].header.number, QString());
    // A line with an amount but no quantity or price keeps that amount as its total.
    QCOMPARE(batch.receipts[2].total, QStringLiteral("47.5"));
    QCOMPARE(batch.receipts[3].total, QStringLiteral("7")); // 10 × 0.7 agrees with 7 to the fen
    // sum() adds the four totals as numbers: 717.
    QCOMPARE(batch.sum(), 342.5 + 320 + 47.5 + 7);
}

void TestReceiptBatch::refusals_data()
{
    QTest::addColumn<BatchTable>("input");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");

    // Each row gives the file row and column that the first refusal must name, and a fragment its
    // message must contain.
    QTest::newRow("header differs within a receipt")
        << table({"发票号码,顾客名称,项目,金额", "1,甲,a,1", "1,乙,b,2"}) << 3 << "顾客名称" << "“乙”与这张票据第 2 行的“甲”不同";
    QTest::newRow("amount disagrees with quantity × price")
        << table({"发票号码,项目,数量,单价,金额", "1,a,3,2.5,7.6"}) << 2 << "金额" << "金额 7.6 与 数量 3 × 单价 2.5 = 7.5 不符";
    QTest::newRow("neither item nor amount")
        << table({"发票号码,项目,单位,金额", "1,a,个,1", "1,,个,"}) << 3 << "项目" << "既没有项目也没有金额";
    // Nine lines under number 7: the ninth, file row 10, is refused with no column, because the
    // limit belongs to the receipt and not to a cell.
    QTest::newRow("ninth line")
        << table({"发票号码,项目,金额", "7,a,1", "7,a,1", "7,a,1", "7,a,1", "7,a,1", "7,a,1", "7,a,1", "7,a,1", "7,i,1"})
        << 10 << "" << "最多 8 行";
    QTest::newRow("bad date") << table({"日期,项目,金额", "2026-02-30,a,1"}) << 2 << "日期" << "“2026-02-30”不是日期";
    QTest::newRow("quantity is no number")
        << table({"项目,数量,单价", "a,三,2"}) << 2 << "数量" << "“三”不是数字";
    QTest::newRow("amount with its unit, which the grid does not read")
        << table({"项目,金额", "a,12.5元"}) << 2 << "金额" << "“12.5元”不是数字";
    // Number 5 comes back at row 4 after receipt 6, so it is refused, and the message points back
    // to row 2 where it was first used.
    QTest::newRow("number comes back after another receipt")
        << table({"单号,品名,金额", "5,a,1", "6,b,1", "5,c,1"}) << 4 << "单号" << "在第 2 行已用于前面的一张票据";
    QTest::newRow("no line with an item")
        << table({"发票号码,项目,金额", "9,,5"}) << 2 << "项目" << "没有一行写了项目";
    // An empty fragment is contained in any message, so only the row and column are checked here.
    QTest::newRow("total beyond the capitals")
        << table({"项目,金额", "a,1000000000000"}) << 2 << "金额" << "";
}

void TestReceiptBatch::refusals()
{
    QFETCH(BatchTable, input);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, message);
    const ReceiptBatch batch = ReceiptBatch::fromTable(input, ColumnMatch(input.columns));
    QVERIFY(!batch.refusals.isEmpty());
    // Each case must both produce a refusal and leave the batch unprintable.
    QVERIFY(!batch.isPrintable());
    const BatchRefusal &refusal = batch.refusals.first();
    QCOMPARE(refusal.fileRow, row);
    QCOMPARE(refusal.column, column);
    QVERIFY2(refusal.message.contains(message), qPrintable(refusal.text()));
}

void TestReceiptBatch::columnsMatch_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("fields"); // the field of each column, "" for none
    QTest::addColumn<QStringList>("missing");
    // Columns named exactly as the fields map to themselves, so nothing is missing.
    QTest::newRow("our names") << ColumnMapping::fieldNames() << ColumnMapping::fieldNames() << QStringList();
    // 规格 maps to no field and stays unmatched, while names with units added, such as 单价（元） and
    // 金额(元), still find their fields.
    QTest::newRow("an accounting export")
        << strings({"单据日期", "单号", "客户名称", "商品名称", "规格", "计量单位", "数量", "单价（元）", "金额(元)"})
        << strings({"开票时间", "发票号码", "顾客名称", "项目", "", "单位", "数量", "单价", "金额"}) << QStringList();
    // " 金额 " matches 金额, so spaces around a column name are ignored.
    QTest::newRow("a short list") << strings({"票号", "客户", "品名", " 金额 "})
                                  << strings({"发票号码", "顾客名称", "项目", "金额"}) << QStringList();
    QTest::newRow("no item column") << strings({"客户", "金额"}) << strings({"顾客名称", "金额"})
                                    << strings({"项目"});
    // With 数量 but no 单价 there is no way to compute an amount, so 金额 is reported missing; the 数量
    // and 单价 pair in refusals_data was not.
    QTest::newRow("no way to an amount") << strings({"品名", "数量"}) << strings({"项目", "数量"})
                                         << strings({"金额"});
}

void TestReceiptBatch::columnsMatch()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, missing);
    const ColumnMatch match(columns);
    QStringList got;
    QStringList unmatched;
    // The expected unmatched list is built from the same per-column answers, in column order.
    for (int c = 0; c < columns.size(); ++c) {
        got << match.fieldOf(c);
        if (match.fieldOf(c).isEmpty())
            unmatched << columns[c];
    }
    QCOMPARE(got, fields);
    QCOMPARE(match.unmatchedColumns(), unmatched); // 规格 is named, not dropped silently
    QCOMPARE(match.missingRequired(), missing);
}

void TestReceiptBatch::mappingDecides()
{
    const QStringList columns = strings({"租户", "房号", "费用", "应收"});
    ColumnMapping mapping;
    // Entries read field=column, with spaces allowed around "="; 备注 takes 房号 even though no
    // synonym links them.
    mapping.add(QStringLiteral("项目=费用"));
    mapping.add(QStringLiteral("金额 = 应收"));
    mapping.add(QStringLiteral("备注=房号"));
    const ColumnMatch match(columns, mapping);
    // A column the mapping does not name still matches by synonym.
    QCOMPARE(match.columnOf(QStringLiteral("顾客名称")), 0); // 租户, a synonym
    QCOMPARE(match.columnOf(QStringLiteral("备注")), 1);
    QCOMPARE(match.columnOf(QStringLiteral("项目")), 2);
    QCOMPARE(match.columnOf(QStringLiteral("金额")), 3);
    QVERIFY(match.missingRequired().isEmpty());

    // A mapping to a column the file lacks, a field the receipt lacks, two columns for one field.
    ColumnMapping wrong;
    wrong.add(QStringLiteral("项目=品名"));
    // 品名 is not among the file's columns, so building the match throws.
    QVERIFY_THROWS_EXCEPTION(Error, ColumnMatch(columns, wrong));
    // 规格 is no receipt field, so add throws at once, before any columns are seen.
    QVERIFY_THROWS_EXCEPTION(Error, ColumnMapping().add(QStringLiteral("规格=费用")));
    QVERIFY_THROWS_EXCEPTION(Error, ColumnMatch(strings({"客户", "客户名称 ", "品名"}))); // 客户名称 is the synonym twice
}

void TestReceiptBatch::setAsideColumnFillsNothing()
{
    // 客户 would be 顾客名称 by its name; set aside, it fills nothing and is named as unmatched.
    ColumnMapping mapping;
    mapping.ignore(QStringLiteral("客户"));
    const ColumnMatch match(strings({"客户", "品名", "金额"}), mapping);
    QCOMPARE(match.columnOf(QStringLiteral("顾客名称")), -1);
    QCOMPARE(match.unmatchedColumns(), strings({"客户"}));

    // Two columns that could both be 顾客名称: setting one aside leaves the field to the other.
    ColumnMapping oneOfTwo;
    // The name carries a trailing space and still sets 客户 aside, so names are compared trimmed.
    oneOfTwo.ignore(QStringLiteral("客户 "));
    // With 客户 set aside, the double synonym that throws in mappingDecides no longer arises.
    const ColumnMatch resolved(strings({"客户", "客户名称", "品名", "金额"}), oneOfTwo);
    QCOMPARE(resolved.columnOf(QStringLiteral("顾客名称")), 1);
    QCOMPARE(resolved.unmatchedColumns(), strings({"客户"}));
}

void TestReceiptBatch::datasetGivesWhatTheStoreWould()
{
    // Dates come in two forms and both parse; with no 金额 column, amounts come from quantity ×
    // price.
    const BatchTable t = table({"日期,发票号码,顾客名称,项目,单位,数量,单价",
                                "2026/12/1,000301,甲,打印纸,箱,2,125", "2026/12/1,000301,甲,碳带,盒,5,18.5",
                                "2026年12月2日,000302,乙,物业费,月,1,320"});
    const ReceiptBatch batch = ReceiptBatch::fromTable(t, ColumnMatch(t.columns));
    QVERIFY(batch.isPrintable());
    BatchDataset dataset(batch.receipts);
    QCOMPARE(dataset.receiptCount(), 2);
    // After open the first receipt is in place, and its two lines are the rows.
    dataset.open();
    QCOMPARE(dataset.rowCount(), 2);
    const int amount = dataset.fieldIndex(QStringLiteral("金额"));
    const int number = dataset.fieldIndex(QStringLiteral("发票号码"));
    const int total = dataset.fieldIndex(QStringLiteral("小写金额"));
    QCOMPARE(dataset.value(1, amount), QVariant(92.5)); // numbers as numbers, as ReceiptDataset
    // 小写金额 is the receipt total, 250 + 92.5, and it is given on every line.
    QCOMPARE(dataset.value(1, total), QVariant(342.5));
    // 编号 numbers the lines from 1.
    QCOMPARE(dataset.value(0, dataset.fieldIndex(QStringLiteral("编号"))), QVariant(1));
    // A field with no column in the file gives a null value.
    QVERIFY(dataset.value(0, dataset.fieldIndex(QStringLiteral("开票单位"))).isNull());
    // select switches to receipt 1, which has a single line.
    dataset.select(1);
    QCOMPARE(dataset.rowCount(), 1);
    QCOMPARE(dataset.value(0, number), QVariant(QStringLiteral("000302")));
    // The 年月日 form is read as the 2nd of December.
    QCOMPARE(batch.receipts[1].header.invoiceDate, QDate(2026, 12, 2));
}

QTEST_GUILESS_MAIN(TestReceiptBatch)
// A receipt picked in 票据记录 is journaled again exactly as the journal keeps it, so the journal
// counts it as a reprint, however its figures were written (another seat's locale, another
// program, an older version): never as a new receipt under the same number.
void TestReceiptBatch::journalReceiptsPrintAgainAsKept_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("amount");
    QTest::newRow("as this program writes them") << u"320"_qs << u"320"_qs;
    QTest::newRow("two decimals") << u"320.00"_qs << u"320.00"_qs;
    QTest::newRow("decimal comma") << u"320,5"_qs << u"320,5"_qs;
}

void TestReceiptBatch::journalReceiptsPrintAgainAsKept()
{
    QFETCH(QString, total);
    QFETCH(QString, amount);
    JournalRecord kept;
    kept.id = QUuid::createUuid();
    kept.header.invoiceDate = QDate(2026, 12, 1);
    kept.header.number = u"000301"_qs;
    kept.header.customer = u"甲公司"_qs;
    kept.total = total;
    kept.lines.append({u"物业费"_qs, u"月"_qs, u"1"_qs, amount, amount});
    kept.printedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    const ReceiptBatch batch = ReceiptBatch::fromJournal({kept});
    QCOMPARE(batch.receipts.size(), 1);
    ItemGrid grid;
    // journalRecord needs an ItemGrid, and a default-constructed one is enough here.
    const JournalRecord again = batch.receipts.first().journalRecord(grid);
    // Equal fingerprints show the figures came back as kept, character for character, while the id
    // and print time below are new.
    QCOMPARE(again.fingerprint(), kept.fingerprint());
    QVERIFY(again.id != kept.id);
    QVERIFY(again.printedAt > kept.printedAt);
}

#include "tst_receiptbatch.moc"

/*
 * Checks the text-building side of saving a receipt: how a value becomes an SQL literal, how a
 * header and an item row become insert statements for the fp and xm tables, and which statements a
 * whole save yields from a grid. Each data function supplies rows, and the matching slot fetches
 * them and compares the built string with the expected one character for character, so spacing and
 * separators are pinned exactly. No database is opened here, and QTEST_APPLESS_MAIN runs the slots
 * without an application object.
 */
#include "store/receiptstatements.h"

#include "core/itemgrid.h"
#include "core/receiptheader.h"

#include <QTest>

class TestReceiptStatements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quoting_data();
    void quoting();
    void headerInsert_data();
    void headerInsert();
    void itemInsert_data();
    void itemInsert();
    void saveInvoiceSkipsBlankItemsAndTotalsAllRows();
};

void TestReceiptStatements::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    // A null input still yields two quote characters, so an empty field becomes the empty literal
    // and never NULL.
    QTest::newRow("empty") << QString() << u"''"_qs;
    QTest::newRow("plain") << u"纸张"_qs << u"'纸张'"_qs;
    // Only single quotes are doubled and nothing else is escaped, e.g. O'Neil becomes 'O''Neil'.
    // The double-quote row shows that double quotes pass through as they are.
    QTest::newRow("inner quote") << u"O'Neil"_qs << u"'O''Neil'"_qs;
    QTest::newRow("only quotes") << u"''"_qs << u"''''''"_qs;
    // Text shaped like SQL stays one literal: its leading quote is doubled, so the only quote that
    // ends the literal is the closing one that quoted adds.
    QTest::newRow("sql-looking") << u"'); drop table fp; --"_qs << u"'''); drop table fp; --'"_qs;
    QTest::newRow("spaces kept") << u"  a  "_qs << u"'  a  '"_qs;
    QTest::newRow("double quote untouched") << u"a\"b"_qs << u"'a\"b'"_qs;
}

void TestReceiptStatements::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(ReceiptStatements::quoted(text), quoted);
}

void TestReceiptStatements::headerInsert_data()
{
    QTest::addColumn<ReceiptHeader>("header");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("statement");

    // The ten columns appear in the order the expected values follow. 开票单位 is not in the list, so
    // that column stays null in the stored row.
    const QString prefix =
        u"insert into fp (开票时间,行业分类,发票号码,顾客名称,地址,大写金额,开票人,收款人,备注,小写金额) values ("_qs;
    // The spaces around the address must survive, so headerInsert does no trimming.
    ReceiptHeader full{QDate(2024, 1, 5), u"餐饮"_qs, u"007"_qs, u"O'Neil"_qs, u" 北京路 1 号 "_qs,
                       u"壹拾贰圆叁角伍分"_qs, u"张三"_qs, u"李四"_qs, u"备注"_qs};
    // ", " (with a space) only before the remark and before the total.
    QTest::newRow("all fields, Chinese date")
        << full << u"12.345"_qs << QLocale(QLocale::Chinese, QLocale::China)
        << prefix + u"'2024/1/5','餐饮','007','O''Neil',' 北京路 1 号 ','壹拾贰圆叁角伍分','张三','李四', '备注', '12.345')"_qs;
    // The date takes the locale's short format: the C locale gives '31 Dec 2023' and the Chinese
    // locale '2024/1/5'. The total is passed through as given.
    QTest::newRow("empty fields, C date")
        << ReceiptHeader{QDate(2023, 12, 31), {}, {}, {}, {}, {}, {}, {}, {}} << u"0"_qs << QLocale::c()
        << prefix + u"'31 Dec 2023','','','','','','','', '', '0')"_qs;
    // The German short format gives '05.01.24'. The total keeps its comma because it already
    // arrives as text.
    QTest::newRow("German short date, comma total")
        << ReceiptHeader{QDate(2024, 1, 5), {}, {}, {}, {}, {}, {}, {}, u"it's"_qs} << u"12,345"_qs
        << QLocale(QLocale::German, QLocale::Germany)
        << prefix + u"'05.01.24','','','','','','','', 'it''s', '12,345')"_qs;
    // An invalid QDate writes an empty literal instead of a date text.
    QTest::newRow("no date")
        << ReceiptHeader{QDate(), u"'); drop table fp; --"_qs, {}, {}, {}, {}, {}, {}, {}} << u"1"_qs
        << QLocale::c() << prefix + u"'','''); drop table fp; --','','','','','','', '', '1')"_qs;
}

void TestReceiptStatements::headerInsert()
{
    QFETCH(ReceiptHeader, header);
    QFETCH(QString, total);
    QFETCH(QLocale, locale);
    QFETCH(QString, statement);
    QCOMPARE(ReceiptStatements::headerInsert(header, total, locale), statement);
}

void TestReceiptStatements::itemInsert_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("statement");
    const QString prefix = u"insert into xm (项目,单位,数量,单价,金额) values ("_qs;
    // Cells are quoted in grid order (item, unit, quantity, price, amount), and no number is
    // converted.
    QTest::newRow("typical") << QStringList{u"纸"_qs, u"包"_qs, u"2"_qs, u"3.5"_qs, u"7"_qs}
                             << prefix + u"'纸','包','2','3.5','7')"_qs;
    // There is no trimming and no blank-to-null step: a space stays a space and a null cell
    // becomes ''.
    QTest::newRow("blank numbers, untrimmed")
        << QStringList{u" O'Neil "_qs, QString(), QString(), u" "_qs, QString()}
        << prefix + u"' O''Neil ','','',' ','')"_qs;
    QTest::newRow("texts as typed") << QStringList{u"a"_qs, u"b"_qs, u"007"_qs, u"1.50"_qs, u"abc"_qs}
                                    << prefix + u"'a','b','007','1.50','abc')"_qs;
}

void TestReceiptStatements::itemInsert()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, statement);
    QCOMPARE(ReceiptStatements::itemInsert(cells), statement);
}

void TestReceiptStatements::saveInvoiceSkipsBlankItemsAndTotalsAllRows()
{
    ItemGrid grid;
    grid.reset();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸"_qs);
    grid.setCell(ItemGrid::AmountColumn, 1, u"10"_qs);
    // Row 2 has no item: skipped, but its amount still counts in the column total.
    grid.setCell(ItemGrid::UnitColumn, 2, u"包"_qs);
    grid.setCell(ItemGrid::AmountColumn, 2, u"2.345"_qs);
    // An item made only of spaces and a tab counts as blank, so row 3 writes no statement.
    grid.setCell(ItemGrid::ItemColumn, 3, u" \t "_qs);
    // Blankness is judged on the trimmed text, but the stored item keeps its leading space, as
    // statements[2] shows.
    grid.setCell(ItemGrid::ItemColumn, 8, u" 笔"_qs);
    const ReceiptHeader header{QDate(2024, 1, 5), {}, {}, {}, {}, {}, {}, {}, {}};

    const QStringList statements = ReceiptStatements::saveInvoiceStatements(header, grid, QLocale::c());
    // One header insert plus the two named rows (1 and 8) make three statements, with the header
    // first.
    QCOMPARE(statements.size(), 3);
    // The total in figures is 10 + 2.345 = 12.345, unrounded. It sums every row that has an
    // amount, including the unnamed row 2.
    QVERIFY(statements[0].endsWith(u"'', '', '12.345')"_qs));
    QCOMPARE(statements[1], u"insert into xm (项目,单位,数量,单价,金额) values ('纸','','','','10')"_qs);
    QCOMPARE(statements[2], u"insert into xm (项目,单位,数量,单价,金额) values (' 笔','','','','')"_qs);

    // The total in figures takes the locale's decimal separator like the date takes its format.
    const QStringList german = ReceiptStatements::saveInvoiceStatements(
        header, grid, QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(german[0].endsWith(u"'', '', '12,345')"_qs));
}

QTEST_APPLESS_MAIN(TestReceiptStatements)
#include "tst_receiptstatements.moc"

/*
 * Checks ItemGrid, a table model with a caption row, item rows 1 to 8 and a footer row. Its five
 * columns are item, unit, quantity, price and amount, and the amount footer holds the total. Each
 * test calls reset first, which writes the captions and a zero footer, then fills cells through
 * setCell or setData. applyLineRule multiplies quantity by price into the amount, refreshes the
 * footer, and emits capitalsChanged with the capitals of the total. readAmount decides what counts
 * as an amount: the footer adds only those, while rowsWithBadAmount, checkAmounts and the tool-tip
 * role report the rest. Note that cell and setCell take the column first, but index takes the row
 * first.
 */
#include "core/error.h"
#include "core/itemgrid.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

class TestItemGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once before all tests. The C locale makes '.' the decimal separator for
    // every amount read here.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void resetWritesCaptionsAndZeroFooter();
    void lineRule_data();
    void lineRule();
    void lineRuleParseErrorKeepsEverything();
    void totalBeyondCapitalsClearsThem();
    void typedAmountUpdatesFooterAtOnce();
    void footerCountsOnlyAmounts();
    void amountReading_data();
    void amountReading();
    void checkAmountsNamesTheRow();
    void unnamedRowsWithAmount();
    void onlyItemRowsAreEditable();
    void setLinesFillsItemRows_data();
    void setLinesFillsItemRows();
};

void TestItemGrid::resetWritesCaptionsAndZeroFooter()
{
    ItemGrid grid;
    // A leftover item cell in row 3, which reset must clear.
    grid.setCell(0, 3, u"old"_qs);
    grid.reset();
    const QStringList captions = {u"项目"_qs, u"单位"_qs, u"数量"_qs, u"单价"_qs, u"金额"_qs};
    for (int column = 0; column < ItemGrid::ColumnCount; ++column) {
        QCOMPARE(grid.cell(column, 0), captions[column]);
        for (int row = 1; row <= 8; ++row)
            QVERIFY(grid.cell(column, row).isEmpty());
    }
    // Only the amount column's footer holds a total; the item column's footer stays empty.
    QCOMPARE(grid.cell(4, ItemGrid::FooterRow), u"0"_qs);
    QVERIFY(grid.cell(0, ItemGrid::FooterRow).isEmpty());
}

void TestItemGrid::lineRule_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amountBefore");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("2 x 3.5") << u"2"_qs << u"3.5"_qs << QString() << u"7"_qs << u"7"_qs << u"柒圆整"_qs;
    // Not rounded: the amount keeps three decimals, the capitals round to the fen.
    QTest::newRow("1.5 x 3.33") << u"1.5"_qs << u"3.33"_qs << QString() << u"4.995"_qs << u"4.995"_qs
                                << u"伍圆整"_qs;
    // A blank quantity leaves the typed amount 9 in place, yet the footer and capitals are still
    // refreshed.
    QTest::newRow("blank quantity keeps amount") << u"  "_qs << u"3"_qs << u"9"_qs << u"9"_qs << u"9"_qs
                                                 << u"玖圆整"_qs;
    // With both factors present, the product 3 x 2 = 6 replaces the typed 100.
    QTest::newRow("typed amount replaced") << u"3"_qs << u"2"_qs << u"100"_qs << u"6"_qs << u"6"_qs
                                           << u"陆圆整"_qs;
    QTest::newRow("spaces around numbers") << u" 2 "_qs << u" 4"_qs << QString() << u"8"_qs << u"8"_qs
                                           << u"捌圆整"_qs;
}

void TestItemGrid::lineRule()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amountBefore);
    ItemGrid grid;
    grid.reset();
    grid.setCell(ItemGrid::QuantityColumn, 1, quantity);
    grid.setCell(ItemGrid::PriceColumn, 1, price);
    grid.setCell(ItemGrid::AmountColumn, 1, amountBefore);
    // The spy is created after the cells are filled, so it counts only emissions from
    // applyLineRule; every row expects exactly one.
    QSignalSpy capitals(&grid, &ItemGrid::capitalsChanged);
    grid.applyLineRule(1);
    QTEST(grid.cell(ItemGrid::AmountColumn, 1), "amount");
    QTEST(grid.cell(ItemGrid::AmountColumn, ItemGrid::FooterRow), "footer");
    QTEST(grid.capitals(), "capitals");
    QCOMPARE(capitals.count(), 1);
}

void TestItemGrid::lineRuleParseErrorKeepsEverything()
{
    ItemGrid grid;
    grid.reset();
    // Column 2 is quantity and column 3 is price, so the first applyLineRule sets the amount to 2
    // x 3 = 6.
    grid.setCell(2, 1, u"2"_qs);
    grid.setCell(3, 1, u"3"_qs);
    grid.applyLineRule(1);
    // The quantity 3x does not parse. applyLineRule then throws NumberFormatError and changes
    // nothing: amount, footer and capitals keep 6, and no signal is sent.
    grid.setCell(2, 1, u"3x"_qs);
    QSignalSpy capitals(&grid, &ItemGrid::capitalsChanged);
    try {
        grid.applyLineRule(1);
        QFAIL("no exception");
    } catch (const NumberFormatError &error) {
        QCOMPARE(error.message(), u"'3x' is not a valid floating point value"_qs);
    }
    QCOMPARE(grid.cell(4, 1), u"6"_qs);
    QCOMPARE(grid.cell(4, ItemGrid::FooterRow), u"6"_qs);
    QCOMPARE(grid.capitals(), u"陆圆整"_qs);
    QCOMPARE(capitals.count(), 0);
}

// A total of more than twelve integer digits has no capitals: the field is emptied with the error,
// never left at the text of a total the footer no longer shows.
void TestItemGrid::totalBeyondCapitalsClearsThem()
{
    ItemGrid grid;
    grid.reset();
    grid.setCell(2, 1, u"1"_qs);
    grid.setCell(3, 1, u"10"_qs);
    grid.applyLineRule(1);
    QCOMPARE(grid.capitals(), u"壹拾圆整"_qs);
    // A sixteen-digit amount in row 2 pushes the total past what the capitals can spell.
    grid.setCell(4, 2, u"1000000000000000"_qs);
    QSignalSpy capitals(&grid, &ItemGrid::capitalsChanged);
    // QVERIFY_THROWS_EXCEPTION catches Error or any type derived from it.
    QVERIFY_THROWS_EXCEPTION(Error, grid.applyLineRule(2));
    QVERIFY(grid.cell(4, ItemGrid::FooterRow) != u"10"_qs); // the footer shows the new total
    QCOMPARE(grid.capitals(), QString());
    QCOMPARE(capitals.count(), 1);
    // The signal's first argument is the new capitals text, here empty.
    QCOMPARE(capitals.first().first().toString(), QString());
}

void TestItemGrid::typedAmountUpdatesFooterAtOnce()
{
    ItemGrid grid;
    grid.reset();
    // Setting an amount cell recomputes the footer at once, without applyLineRule.
    grid.setCell(4, 2, u"12.345"_qs);
    QCOMPARE(grid.cell(4, ItemGrid::FooterRow), u"12.345"_qs);
    QCOMPARE(grid.capitals(), QString()); // the capitals follow only with the next line rule
    grid.applyLineRule(2);
    // The capitals round 12.345 half up to 12.35.
    QCOMPARE(grid.capitals(), u"壹拾贰圆叁角伍分"_qs);
}

void TestItemGrid::footerCountsOnlyAmounts()
{
    ItemGrid grid;
    grid.reset();
    grid.setCell(4, 1, u"abc"_qs);   // no amount: nothing, and marked
    grid.setCell(4, 2, u"(5)"_qs);   // no amount either: the grid would show it as typed
    grid.setCell(4, 3, u"1.2.3"_qs); // nothing
    grid.setCell(4, 4, u"20"_qs);
    grid.setCell(4, 5, u"1e3"_qs);   // the exponent counts in either case
    grid.setCell(4, 6, u"2E1"_qs);
    // Only rows 4 to 6 count: 20 + 1000 + 20 = 1040. The footer shows it without decimals.
    QCOMPARE(grid.columnTotal(), 1040.0);
    QCOMPARE(grid.cell(4, ItemGrid::FooterRow), u"1040"_qs);
    // Rows whose amount text is not an amount are listed in row order.
    QCOMPARE(grid.rowsWithBadAmount(), (QList<int>{1, 2, 3}));
    // Row 6 has no quantity or price, so its typed amount stays and the rule only refreshes the
    // capitals from the total.
    grid.applyLineRule(6);
    QCOMPARE(grid.capitals(), u"壹仟零肆拾圆整"_qs);
}

void TestItemGrid::amountReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isAmount");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << u"12"_qs << true << 12.0;
    QTest::newRow("decimal") << u"12.5"_qs << true << 12.5;
    QTest::newRow("blanks around") << u"  7.25 "_qs << true << 7.25;
    QTest::newRow("sign") << u"-3"_qs << true << -3.0;
    QTest::newRow("plus") << u"+3"_qs << true << 3.0;
    QTest::newRow("exponent lower") << u"1e3"_qs << true << 1000.0;
    QTest::newRow("exponent upper") << u"1E3"_qs << true << 1000.0;
    QTest::newRow("negative exponent") << u"25e-1"_qs << true << 2.5;
    // Blank or space-only text reads as 0 and counts as an amount, so an empty row is never
    // marked.
    QTest::newRow("blank") << QString() << true << 0.0;
    QTest::newRow("spaces only") << u"   "_qs << true << 0.0;
    // Only '.' is a decimal point here, and no thousands separator is accepted, so any comma makes
    // the text no amount.
    QTest::newRow("thousands separator") << u"1,000"_qs << false << 0.0;
    QTest::newRow("comma decimal") << u"1,5"_qs << false << 0.0;
    QTest::newRow("parentheses") << u"(5)"_qs << false << 0.0;
    QTest::newRow("trailing junk") << u"12abc"_qs << false << 0.0;
    QTest::newRow("leading junk") << u"约12"_qs << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_qs << false << 0.0;
    QTest::newRow("word") << u"abc"_qs << false << 0.0;
    QTest::newRow("lone minus") << u"-"_qs << false << 0.0;
    QTest::newRow("exponent without digits") << u"1e"_qs << false << 0.0;
    QTest::newRow("currency sign") << u"¥12"_qs << false << 0.0;
    // 1e400 does not fit in a double and is rejected.
    QTest::newRow("beyond a double") << u"1e400"_qs << false << 0.0;
}

void TestItemGrid::amountReading()
{
    QFETCH(QString, text);
    QFETCH(bool, isAmount);
    QFETCH(double, value);
    // readAmount is static and is checked on its own first.
    const std::optional<double> read = ItemGrid::readAmount(text);
    QCOMPARE(read.has_value(), isAmount);
    if (isAmount)
        QCOMPARE(*read, value);

    ItemGrid grid;
    grid.reset();
    // The same text in row 4 must agree with readAmount in three ways. hasAmount must match. The
    // column total must be the value, or 0 when rejected, since no other row holds an amount. A
    // tool tip must appear only on a rejected cell.
    grid.setCell(ItemGrid::AmountColumn, 4, text);
    QCOMPARE(grid.hasAmount(4), isAmount);
    QCOMPARE(grid.columnTotal(), value);
    QCOMPARE(grid.data(grid.index(4, ItemGrid::AmountColumn), Qt::ToolTipRole).isValid(), !isAmount);
}

void TestItemGrid::checkAmountsNamesTheRow()
{
    ItemGrid grid;
    grid.reset();
    grid.setCell(4, 1, u"5"_qs);
    // With only valid amounts, checkAmounts returns without throwing.
    grid.checkAmounts(); // nothing to say
    grid.setCell(4, 6, u"1,5"_qs);
    grid.setCell(4, 7, u"x"_qs);
    try {
        // Rows 6 and 7 both hold bad amounts. The error names row 6, the lower one, and carries
        // its text.
        grid.checkAmounts();
        QFAIL("no error for 1,5");
    } catch (const NumberFormatError &error) {
        QCOMPARE(error.message(), u"第 6 行的金额“1,5”不是数字。请改正这一行的金额后再打印。"_qs);
        QCOMPARE(error.text(), u"1,5"_qs);
    }
}

void TestItemGrid::unnamedRowsWithAmount()
{
    ItemGrid grid;
    grid.reset();
    // Column 0 is the item name and column 4 the amount.
    grid.setCell(0, 1, u"纸"_qs);
    grid.setCell(4, 1, u"5"_qs);
    grid.setCell(4, 3, u"2"_qs);     // no name
    grid.setCell(0, 5, u"  "_qs);    // a blank name is no name
    grid.setCell(4, 5, u"0"_qs);
    grid.setCell(2, 6, u"4"_qs);     // no name, no amount: nothing to lose
    // A row is listed when its amount cell holds text and its name is blank, even when the amount
    // is 0. Row 6 has a quantity but no amount, so it is left out, and only row 1 counts as named.
    QCOMPARE(grid.unnamedRowsWithAmount(), (QList<int>{3, 5}));
    QCOMPARE(grid.namedRowCount(), 1);
}

void TestItemGrid::onlyItemRowsAreEditable()
{
    ItemGrid grid;
    grid.reset();
    // index(0, 0) is a caption cell and index(9, 4) is the footer amount; neither accepts data.
    QVERIFY(!grid.setData(grid.index(0, 0), u"x"_qs));
    QVERIFY(!grid.setData(grid.index(9, 4), u"x"_qs));
    // Caption cells cannot even be selected, and footer cells cannot be edited.
    QVERIFY(!(grid.flags(grid.index(0, 1)) & Qt::ItemIsSelectable));
    QVERIFY(!(grid.flags(grid.index(9, 1)) & Qt::ItemIsEditable));
    // Row 8, the last item row, accepts data, and setData updates the footer just as setCell does.
    QVERIFY(grid.setData(grid.index(8, 4), u"5"_qs));
    QCOMPARE(grid.cell(4, ItemGrid::FooterRow), u"5"_qs);
}

void TestItemGrid::setLinesFillsItemRows_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("cellsPerLine");
    QTest::addColumn<QString>("footer");
    QTest::newRow("none") << 0 << 5 << u"0"_qs;
    QTest::newRow("three") << 3 << 5 << u"6"_qs;
    QTest::newRow("eight, every item row") << 8 << 5 << u"36"_qs;
    QTest::newRow("ten: the last two left out") << 10 << 5 << u"36"_qs;
    // Lines cut to three cells carry no price or amount, so the footer stays 0.
    QTest::newRow("lines without amounts") << 4 << 3 << u"0"_qs;
}

void TestItemGrid::setLinesFillsItemRows()
{
    QFETCH(int, lineCount);
    QFETCH(int, cellsPerLine);
    QList<QStringList> lines;
    // Line i holds item, unit, quantity 1, price i and amount i. mid keeps the first cellsPerLine
    // cells.
    for (int i = 1; i <= lineCount; ++i)
        lines << QStringList{u"项%1"_qs.arg(i), u"个"_qs, u"1"_qs, QString::number(i), QString::number(i)}.mid(0, cellsPerLine);
    ItemGrid grid;
    grid.reset();
    grid.setCell(ItemGrid::ItemColumn, ItemGrid::LastItemRow, u"旧的"_qs); // what was there goes
    grid.setLines(lines);
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        // value returns an empty list past the last line, so rows without a line must be entirely
        // empty.
        const QStringList line = lines.value(row - ItemGrid::FirstItemRow);
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            QCOMPARE(grid.cell(column, row), line.value(column));
    }
    QCOMPARE(grid.cell(ItemGrid::ItemColumn, ItemGrid::CaptionRow), u"项目"_qs);
    QTEST(grid.cell(ItemGrid::AmountColumn, ItemGrid::FooterRow), "footer");
}

QTEST_APPLESS_MAIN(TestItemGrid)
#include "tst_itemgrid.moc"

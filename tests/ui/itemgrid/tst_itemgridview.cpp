/*
 * Drives ItemGridView inside a real shown window with key clicks and mouse clicks, then reads the
 * results back from ItemGrid's cells, its capitalsChanged signal and the view's rows and columns.
 * Window builds the field, grid, field layout that the focus and tab tests need. press and type
 * send keys to whatever has the focus. ErrorBoxCatcher closes the modal boxes that would otherwise
 * block the test. The cases cover when the line rule runs (the amount in column 4 from quantity
 * and price, plus the footer total and the capitals), how parse errors hold the cell, and column
 * fitting. They also cover scrolling of the three part views (item rows, caption strip, footer
 * strip) and font scaling.
 */
#include "ui/itemgrid/itemgridview.h"

#include "core/error.h"
#include "core/itemgrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// A window like the main window's group box: a field before the grid, the grid, a field after.
struct Window
{
    QWidget widget;
    // before is made in the member initialiser and after only once the view exists; Qt's default
    // tab chain follows creation order, so Tab runs before, grid, after, which
    // tabLeavesWithoutRule depends on.
    QLineEdit *before = new QLineEdit(&widget);
    ItemGrid grid;
    ItemGridView *view = nullptr;
    QLineEdit *after = nullptr;

    Window()
    {
        widget.resize(669, 400);
        before->setGeometry(80, 96, 577, 21);
        // The grid is reset before the view is built over it, and fitAfterReset runs only once the
        // view has its geometry, because the column fit depends on the view's width.
        grid.reset();
        view = new ItemGridView(&grid, &widget);
        view->setGeometry(5, 119, 658, 269);
        after = new QLineEdit(&widget);
        after->setGeometry(72, 431, 585, 21);
        view->fitAfterReset();
        widget.show();
        // Key and mouse clicks need an active window to reach the focused widget.
        QApplication::setActiveWindow(&widget);
    }

    // The view is built from separate QTableViews found here by object name: the item rows, the
    // caption strip and the footer strip.
    QTableView *items() const { return view->findChild<QTableView *>(u"itemRows"_qs); }
    QTableView *caption() const { return view->findChild<QTableView *>(u"captionStrip"_qs); }
    QTableView *footer() const { return view->findChild<QTableView *>(u"footerStrip"_qs); }
    // Total of all column widths, compared against the inner width of the item rows to check that
    // the columns fill the grid.
    int sumOfWidths() const
    {
        int sum = 0;
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            sum += view->columnWidth(column);
        return sum;
    }
};

// Keys go where the focus is, as they do for an operator: the grid, or its open editor.
static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

static void type(const QString &text)
{
    // toLatin1 yields 0 for characters outside Latin-1, and those are sent as 'x', so only Latin-1
    // text is typed as written.
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1() ? c.toLatin1() : 'x');
}

// Closes every error box that opens and keeps its text.
class ErrorBoxCatcher : public QObject
{
public:
    // QMessageBox runs its own event loop and blocks the test's call, so a 10 ms timer, still
    // served inside that loop, closes each modal box with Ok and records its text first.
    ErrorBoxCatcher()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

class TestItemGridView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C locale makes '.' the decimal point, so "3.5" parses and amounts show as "0.00".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void startsAtFirstItemCell();
    void quantityTimesPriceOnEnter();
    void enterWrapsFromLastCellAndRunsRule();
    void enterOpensEditorAndMovesRight();
    void everyMoveRunsRuleOnce_data();
    void everyMoveRunsRuleOnce();
    void parseErrorShowsBoxAndKeepsCell();
    void escapeRestoresText();
    void caretKeysStayInEditor();
    void longItemNameWidensFirstColumn();
    void overflowScrollsAllParts();
    void clickOnCaptionOrFooterSelectsNothing_data();
    void clickOnCaptionOrFooterSelectsNothing();
    void clickMovesAndRunsRule();
    void tabLeavesWithoutRule();
    void commitEditAppliesRule();
    void commitEditThrowsParseError();
    void displayFormat_data();
    void displayFormat();
    void resetKeepsLayoutAndCell();
    void fontScalesRowsAndColumns();
    void screenshots();
};

// The current cell starts at column 0, row 1, the first item row, with no editor open and the
// footer amount shown as 0.00.
void TestItemGridView::startsAtFirstItemCell()
{
    Window w;
    QCOMPARE(w.view->objectName(), u"itemGrid"_qs);
    QCOMPARE(w.view->currentColumn(), 0);
    QCOMPARE(w.view->currentRow(), 1);
    QVERIFY(!w.view->isEditing());
    QCOMPARE(w.view->displayText(4, ItemGrid::FooterRow), u"0.00"_qs);
    QCOMPARE(w.view->rowHeight(3), 22);
    QCOMPARE(w.view->rowHeight(ItemGrid::FooterRow), 22);
    QVERIFY(w.view->rowHeight(ItemGrid::CaptionRow) >= 22);
    // The last column fills the inner width less one pixel.
    QCOMPARE(w.sumOfWidths(), w.items()->viewport()->width() - 1);
}

// Typing stores each keystroke in the cell at once. Return commits and reopens the editor one cell
// to the right. After 2 × 3.5 the amount cell holds the raw "7", shows "7.00", and the last
// capitalsChanged argument carries the capitals text for 7.
void TestItemGridView::quantityTimesPriceOnEnter()
{
    Window w;
    QSignalSpy capitals(&w.grid, &ItemGrid::capitalsChanged);
    w.view->setFocus();
    w.view->setCurrentCell(ItemGrid::QuantityColumn, 1);
    type(u"2"_qs);
    QVERIFY(w.view->isEditing());
    QCOMPARE(w.grid.cell(2, 1), u"2"_qs); // stored while typing
    press(Qt::Key_Return);
    QCOMPARE(w.view->currentColumn(), 3);
    QVERIFY(w.view->isEditing()); // the editor reopens in the next cell
    type(u"3.5"_qs);
    press(Qt::Key_Return);
    QCOMPARE(w.grid.cell(4, 1), u"7"_qs);
    QCOMPARE(w.view->displayText(4, 1), u"7.00"_qs);
    QCOMPARE(w.view->displayText(3, 1), u"3.50"_qs);
    QCOMPARE(w.view->displayText(4, ItemGrid::FooterRow), u"7.00"_qs);
    QVERIFY(!capitals.isEmpty());
    QCOMPARE(capitals.last().at(0).toString(), u"柒圆整"_qs);
    QCOMPARE(w.view->currentColumn(), 4);
}

// Row 8 is the last item row and column 4 the last column. The first Return only opens the editor;
// the second wraps to column 0, row 1 and runs the line rule on row 8, giving 2 × 3 = 6.
void TestItemGridView::enterWrapsFromLastCellAndRunsRule()
{
    Window w;
    w.grid.setCell(2, 8, u"2"_qs);
    w.grid.setCell(3, 8, u"3"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(4, 8);
    press(Qt::Key_Return); // opens the editor
    QVERIFY(w.view->isEditing());
    QVERIFY(w.grid.cell(4, 8).isEmpty());
    press(Qt::Key_Return); // leaves row 8
    QCOMPARE(w.view->currentRow(), 1);
    QCOMPARE(w.view->currentColumn(), 0);
    QVERIFY(w.view->isEditing());
    QCOMPARE(w.grid.cell(4, 8), u"6"_qs);
    QCOMPARE(w.grid.capitals(), u"陆圆整"_qs);
}

// The keypad Enter behaves like Return. From the last column of row 3 it goes to column 0 of row 4
// without adding rows.
void TestItemGridView::enterOpensEditorAndMovesRight()
{
    Window w;
    w.view->setFocus();
    w.view->setCurrentCell(4, 3);
    press(Qt::Key_Enter);
    QVERIFY(w.view->isEditing());
    QCOMPARE(w.view->currentRow(), 3);
    press(Qt::Key_Enter); // from the last column to the first of the next row
    QCOMPARE(w.view->currentRow(), 4);
    QCOMPARE(w.view->currentColumn(), 0);
    QCOMPARE(w.grid.rowCount(), ItemGrid::RowCount); // no rows added
}

// Each row gives a start cell, whether the editor is open, the key, the expected cell and how many
// times the line rule runs. Up from row 1 and Down from row 8 do not move and run no rule. Right,
// Home and End inside the editor only move the caret.
void TestItemGridView::everyMoveRunsRuleOnce_data()
{
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rules");

    QTest::newRow("down") << 2 << 1 << false << int(Qt::Key_Down) << 2 << 2 << 1;
    QTest::newRow("down in editor") << 2 << 1 << true << int(Qt::Key_Down) << 2 << 2 << 1;
    QTest::newRow("up never into caption") << 2 << 1 << false << int(Qt::Key_Up) << 2 << 1 << 0;
    QTest::newRow("down never into footer") << 2 << 8 << false << int(Qt::Key_Down) << 2 << 8 << 0;
    QTest::newRow("page down stops at row 8") << 2 << 1 << false << int(Qt::Key_PageDown) << 2 << 8 << 1;
    QTest::newRow("page up stops at row 1") << 2 << 8 << true << int(Qt::Key_PageUp) << 2 << 1 << 1;
    QTest::newRow("right within the row") << 2 << 1 << false << int(Qt::Key_Right) << 3 << 1 << 1;
    QTest::newRow("left within the row") << 2 << 1 << false << int(Qt::Key_Left) << 1 << 1 << 1;
    QTest::newRow("right in editor moves the caret") << 2 << 1 << true << int(Qt::Key_Right) << 2 << 1 << 0;
    QTest::newRow("home in editor moves the caret") << 2 << 1 << true << int(Qt::Key_Home) << 2 << 1 << 0;
    QTest::newRow("end in editor moves the caret") << 2 << 1 << true << int(Qt::Key_End) << 2 << 1 << 0;
}

void TestItemGridView::everyMoveRunsRuleOnce()
{
    QFETCH(int, startColumn);
    QFETCH(int, startRow);
    QFETCH(bool, editing);
    QFETCH(int, key);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, rules);

    Window w;
    QSignalSpy capitals(&w.grid, &ItemGrid::capitalsChanged);
    w.view->setFocus();
    w.view->setCurrentCell(startColumn, startRow);
    if (editing)
        press(Qt::Key_Return);
    QCOMPARE(w.view->isEditing(), editing);
    press(Qt::Key(key));
    QCOMPARE(w.view->currentColumn(), column);
    QCOMPARE(w.view->currentRow(), row);
    QCOMPARE(capitals.count(), rules); // each run of the line rule refreshes the capitals
}

// Leaving a quantity of "3x" is refused. A box shows the parse message, the cell stays put, the
// amount keeps its old 9 rather than 3 × 5, and capitalsChanged never fires.
void TestItemGridView::parseErrorShowsBoxAndKeepsCell()
{
    Window w;
    w.grid.setCell(3, 1, u"5"_qs);
    w.grid.setCell(4, 1, u"9"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(ItemGrid::QuantityColumn, 1);
    QSignalSpy capitals(&w.grid, &ItemGrid::capitalsChanged);
    ErrorBoxCatcher boxes;
    type(u"3x"_qs);
    press(Qt::Key_Return);
    QCOMPARE(boxes.texts, QStringList{u"'3x' is not a valid floating point value."_qs});
    QCOMPARE(w.view->currentColumn(), ItemGrid::QuantityColumn);
    QCOMPARE(w.view->currentRow(), 1);
    QCOMPARE(w.grid.cell(4, 1), u"9"_qs);
    QVERIFY(capitals.isEmpty());
    // The window gets the focus back with the edit still open, so the quantity can be mended.
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QVERIFY(w.view->isEditing());
    QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), u"3x"_qs);

    // The arrows are refused the same way; a click too.
    press(Qt::Key_Down);
    // Each refusal shows a box, and the window is active again only after the catcher closes it;
    // the count grows to 2 for the arrow and 3 for the click.
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QCOMPARE(w.view->currentRow(), 1);
    QCOMPARE(boxes.texts.size(), 2);
    QTableView *items = w.items();
    // grid.index takes the row first, unlike cell and setCell, which take the column first; this
    // is row 5, column 0.
    const QRect target = items->visualRect(w.grid.index(5, 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, target.center());
    QCOMPARE(w.view->currentRow(), 1);
    QCOMPARE(w.view->currentColumn(), ItemGrid::QuantityColumn);
    QCOMPARE(boxes.texts.size(), 3);
}

// Typing overwrites the stored text live, and Escape puts back "kg", the text from before the
// edit.
void TestItemGridView::escapeRestoresText()
{
    Window w;
    w.grid.setCell(1, 2, u"kg"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(1, 2);
    type(u"box"_qs);
    QCOMPARE(w.grid.cell(1, 2), u"box"_qs);
    press(Qt::Key_Escape);
    QVERIFY(!w.view->isEditing());
    QCOMPARE(w.grid.cell(1, 2), u"kg"_qs);
    QCOMPARE(w.view->currentRow(), 2);
}

// Left, Home and End move the caret inside the open editor, giving "ac" → "abc" → "xabc" →
// "xabcy", and the current column never changes.
void TestItemGridView::caretKeysStayInEditor()
{
    Window w;
    w.view->setFocus();
    w.view->setCurrentCell(0, 1);
    type(u"ac"_qs);
    press(Qt::Key_Left);
    type(u"b"_qs); // typed in the middle: the caret does not jump to the end
    press(Qt::Key_Home);
    type(u"x"_qs);
    press(Qt::Key_End);
    type(u"y"_qs);
    QCOMPARE(w.grid.cell(0, 1), u"xabcy"_qs);
    QCOMPARE(w.view->currentColumn(), 0);
}

// Typing a long name while editing widens column 0 at once, to the text width plus 28. Column 4
// gives up the room, so the sum of the widths stays the same.
void TestItemGridView::longItemNameWidensFirstColumn()
{
    Window w;
    const int inner = w.sumOfWidths();
    const int first = w.view->columnWidth(0);
    const int last = w.view->columnWidth(4);
    w.view->setFocus();
    type(u"A fairly long item name that needs more room"_qs);
    QVERIFY(w.view->isEditing());
    QVERIFY2(w.view->columnWidth(0) > first + 150, qPrintable(QString::number(w.view->columnWidth(0))));
    QVERIFY(w.view->columnWidth(4) < last);
    QCOMPARE(w.sumOfWidths(), inner); // the five columns still fill the grid
    // Widest text + 8 + 20.
    QCOMPARE(w.view->columnWidth(0),
             QFontMetrics(w.view->font()).horizontalAdvance(w.grid.cell(0, 1)) + 28);
}

// Column 4 starts stretched past its fitted width. Once column 0 holds 120 W's, column 4 drops
// back to text width plus 28, the widths exceed the inner width, and a visible horizontal bar
// among the view's children scrolls all three parts to the same value.
void TestItemGridView::overflowScrollsAllParts()
{
    Window w;
    w.grid.setCell(4, 1, u"123456.78"_qs);
    // Widest shown text + 8 + 20; before the overflow the column is stretched wider than that.
    const int fittedLast = QFontMetrics(w.view->font()).horizontalAdvance(u"123456.78"_qs) + 28;
    QVERIFY(w.view->columnWidth(4) > fittedLast);
    w.view->setFocus();
    type(QString(120, u'W'));
    QApplication::processEvents();
    // The others overflow: the last column keeps its fitted width and the grid scrolls.
    QCOMPARE(w.view->columnWidth(4), fittedLast);
    QScrollBar *bar = nullptr;
    for (QScrollBar *candidate : w.view->findChildren<QScrollBar *>()) {
        if (candidate->orientation() == Qt::Horizontal && candidate->isVisible())
            bar = candidate;
    }
    QVERIFY(bar);
    // The bar's range is exactly the overflow, the sum of the widths less the inner width of the
    // item rows.
    QCOMPARE(bar->maximum(), w.sumOfWidths() - w.items()->viewport()->width());
    bar->setValue(bar->maximum());
    for (QTableView *part : {w.items(), w.caption(), w.footer()})
        QCOMPARE(part->horizontalScrollBar()->value(), bar->maximum());
    QCOMPARE(w.caption()->columnViewportPosition(4), w.items()->columnViewportPosition(4));
    QCOMPARE(w.footer()->columnViewportPosition(4), w.items()->columnViewportPosition(4));
}

void TestItemGridView::clickOnCaptionOrFooterSelectsNothing_data()
{
    QTest::addColumn<bool>("onCaption");
    QTest::newRow("caption") << true;
    QTest::newRow("footer") << false;
}

// A click and a double click on caption row or footer row cell 1 change nothing. The current cell
// stays at column 3, row 1, no editor opens, and the strip selects nothing. No line rule runs,
// even though quantity 2 × price 2 is ready in row 1.
void TestItemGridView::clickOnCaptionOrFooterSelectsNothing()
{
    QFETCH(bool, onCaption);
    Window w;
    w.grid.setCell(2, 1, u"2"_qs);
    w.grid.setCell(3, 1, u"2"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(3, 1);
    QSignalSpy capitals(&w.grid, &ItemGrid::capitalsChanged);
    QTableView *strip = onCaption ? w.caption() : w.footer();
    const int row = onCaption ? ItemGrid::CaptionRow : ItemGrid::FooterRow;
    const QRect cell = strip->visualRect(w.grid.index(row, 1));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.view->currentColumn(), 3);
    QCOMPARE(w.view->currentRow(), 1);
    QVERIFY(!w.view->isEditing());
    QVERIFY(!strip->selectionModel()->hasSelection());
    QCOMPARE(w.items()->selectionModel()->selectedIndexes(), QModelIndexList{w.grid.index(1, 3)});
    QVERIFY(capitals.isEmpty());
    QVERIFY(w.grid.cell(4, 1).isEmpty());
}

// Leaving row 3's price cell by a click runs the rule for that row, 4 × 2.5 = 10, before moving to
// column 1.
void TestItemGridView::clickMovesAndRunsRule()
{
    Window w;
    w.grid.setCell(2, 3, u"4"_qs);
    w.grid.setCell(3, 3, u"2.5"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(3, 3);
    QTableView *items = w.items();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(w.grid.index(3, 1)).center());
    QCOMPARE(w.view->currentColumn(), 1);
    QCOMPARE(w.grid.cell(4, 3), u"10"_qs);
    QCOMPARE(w.grid.capitals(), u"壹拾圆整"_qs);
}

// Tab moves the focus out of the grid to after. It closes the editor and keeps the typed "3", but
// runs no rule, so the amount stays empty although the price is 4.
void TestItemGridView::tabLeavesWithoutRule()
{
    Window w;
    w.grid.setCell(3, 1, u"4"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(2, 1);
    QSignalSpy capitals(&w.grid, &ItemGrid::capitalsChanged);
    type(u"3"_qs);
    QVERIFY(w.view->isEditing());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.after);
    QVERIFY(!w.view->isEditing());
    QCOMPARE(w.grid.cell(2, 1), u"3"_qs);
    QVERIFY(w.grid.cell(4, 1).isEmpty());
    QVERIFY(capitals.isEmpty());
    QCOMPARE(w.view->currentColumn(), 2);

    // Back into the grid and out the other way, not editing.
    w.view->setFocus();
    // setFocus on the view hands the focus to its item rows part.
    QVERIFY(w.items()->hasFocus());
    // Shift+Backtab from a cell that is not being edited leaves towards before, again without a
    // rule.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.before);
    QVERIFY(capitals.isEmpty());
}

// commitEditAndApplyLineRule closes the open editor and runs the rule, 2 × 1.25 = 2.5, without
// moving the current cell.
void TestItemGridView::commitEditAppliesRule()
{
    Window w;
    w.grid.setCell(2, 1, u"2"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(3, 1);
    type(u"1.25"_qs);
    w.view->commitEditAndApplyLineRule();
    QVERIFY(!w.view->isEditing());
    QCOMPARE(w.grid.cell(4, 1), u"2.5"_qs);
    QCOMPARE(w.grid.capitals(), u"贰圆伍角"_qs);
    QCOMPARE(w.view->currentColumn(), 3);
}

// Called directly, the same commit throws NumberFormatError for a price of "x" instead of showing
// a box, and leaves the amount empty.
void TestItemGridView::commitEditThrowsParseError()
{
    Window w;
    w.grid.setCell(2, 1, u"2"_qs);
    w.view->setFocus();
    w.view->setCurrentCell(3, 1);
    type(u"x"_qs);
    bool thrown = false;
    try {
        w.view->commitEditAndApplyLineRule();
    } catch (const NumberFormatError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(w.grid.cell(4, 1).isEmpty());
}

// Item number and quantity show as plain numbers ("007" → "7", "2.50" → "2.5"). Price and amount
// show two decimals ("1.5E1" → 15 → "15.00"). Text that is not a number shows as typed.
void TestItemGridView::displayFormat_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("item number general") << 0 << u"007"_qs << u"7"_qs;
    QTest::newRow("quantity general") << 2 << u"2.50"_qs << u"2.5"_qs;
    QTest::newRow("price two decimals") << 3 << u"12"_qs << u"12.00"_qs;
    QTest::newRow("amount two decimals") << 4 << u"1.5E1"_qs << u"15.00"_qs;
    QTest::newRow("text as typed") << 4 << u"待定"_qs << u"待定"_qs;
    QTest::newRow("unit text") << 1 << u"箱"_qs << u"箱"_qs;
}

void TestItemGridView::displayFormat()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ItemGrid grid;
    grid.reset();
    // displayText works on a view with no parent that is never shown.
    ItemGridView view(&grid);
    grid.setCell(column, 2, text);
    QCOMPARE(view.displayText(column, 2), shown);
    QCOMPARE(grid.cell(column, 2), text); // the stored text stays as typed
}

// A reset followed by fitAfterReset keeps the current cell at column 2, row 5 and the 22 px rows.
// The caption and footer rows stay hidden in the item rows part while the footer strip still shows
// its row, with the total back at 0.00.
void TestItemGridView::resetKeepsLayoutAndCell()
{
    Window w;
    w.view->setCurrentCell(2, 5);
    w.grid.setCell(0, 5, u"something"_qs);
    w.grid.reset();
    w.view->fitAfterReset();
    QCOMPARE(w.view->currentColumn(), 2);
    QCOMPARE(w.view->currentRow(), 5);
    QCOMPARE(w.view->rowHeight(1), 22);
    QVERIFY(w.items()->isRowHidden(ItemGrid::CaptionRow));
    QVERIFY(w.items()->isRowHidden(ItemGrid::FooterRow));
    QVERIFY(!w.footer()->isRowHidden(ItemGrid::FooterRow));
    QCOMPARE(w.view->displayText(4, ItemGrid::FooterRow), u"0.00"_qs);
    QCOMPARE(w.sumOfWidths(), w.items()->viewport()->width() - 1);
}

// At 16 point, column 0 is exactly twice its starting width. Going back to 8 point gives exactly
// the starting width again and 22 px rows, so scaling is worked out from recorded widths rather
// than from the current ones.
void TestItemGridView::fontScalesRowsAndColumns()
{
    Window w;
    const int first = w.view->columnWidth(0);
    w.view->setFont(QFont(u"Tahoma"_qs, 16));
    QVERIFY(w.view->rowHeight(1) > 22);
    QCOMPARE(w.view->rowHeight(ItemGrid::FooterRow), w.view->rowHeight(1));
    QVERIFY(w.view->rowHeight(ItemGrid::CaptionRow) >= w.view->rowHeight(1));
    QCOMPARE(w.view->columnWidth(0), 2 * first);
    w.view->setFont(QFont(u"Tahoma"_qs, 8));
    QCOMPARE(w.view->columnWidth(0), first); // scaling starts from the recorded widths
    QCOMPARE(w.view->rowHeight(1), 22);
}

// Runs only when PIAOJU_GRID_SHOTS names a folder. It saves the empty, filled and overflowing grid
// at scale 1 and 2, named by percent, for example grid-filled-200.png.
void TestItemGridView::screenshots()
{
    const QString dir = qEnvironmentVariable("PIAOJU_GRID_SHOTS");
    if (dir.isEmpty())
        QSKIP("set PIAOJU_GRID_SHOTS to a folder to render the grid");
    // At scale 2 every geometry and the font size are doubled, so both images show the same
    // layout.
    for (const int scale : {1, 2}) {
        Window w;
        w.widget.resize(669 * scale, 547 * scale);
        w.view->setGeometry(5 * scale, 119 * scale, 658 * scale, 269 * scale);
        w.view->setFont(QFont(u"Tahoma"_qs, 8 * scale));
        QApplication::processEvents();
        w.view->grab().save(dir + u"/grid-empty-%1.png"_qs.arg(scale * 100));
        const QStringList names = {u"打印纸"_qs, u"墨盒 HP-802 黑色"_qs, u"订书机"_qs, u"A4 复印纸（500张/包）"_qs,
                                   u"文件夹"_qs, u"签字笔 0.5mm"_qs, u"计算器"_qs, u"档案盒"_qs};
        // Fills the grid directly and runs applyLineRule for each row, with no key events. Row 4,
        // for example, gets quantity 12 and price 5, so 12 × 5 = 60.
        for (int row = 1; row <= 8; ++row) {
            w.grid.setCell(0, row, names[row - 1]);
            w.grid.setCell(1, row, row % 2 ? u"箱"_qs : u"个"_qs);
            w.grid.setCell(2, row, QString::number(row * 3));
            w.grid.setCell(3, row, QString::number(row * 1.25));
            w.grid.applyLineRule(row);
        }
        w.view->fitColumns(20);
        w.view->setFocus();
        w.view->setCurrentCell(3, 4);
        QApplication::processEvents();
        w.view->grab().save(dir + u"/grid-filled-%1.png"_qs.arg(scale * 100));

        // An item name wider than the grid: both parts scroll together with the outer bar.
        w.view->setCurrentCell(0, 2);
        // Return opens the editor on column 0, row 2, and End puts the caret at the end, so the
        // typed text is added after the existing name.
        press(Qt::Key_Return);
        press(Qt::Key_End);
        type(u" with a very long description that does not fit into the grid at all, no matter how"_qs);
        // Moving to the amount column leaves the overflowing name, so the image shows the grid
        // scrolled with the long text in place.
        w.view->setCurrentCell(4, 2);
        QApplication::processEvents();
        w.view->grab().save(dir + u"/grid-overflow-%1.png"_qs.arg(scale * 100));
    }
}

QTEST_MAIN(TestItemGridView)
#include "tst_itemgridview.moc"

// The main window: start-up state, the reset, the print, design and vendor-site commands, and
// errors shown by the application object with the program carrying on.

#include "core/error.h"
#include "core/itemgrid.h"
#include "ui/application.h"
#include "ui/common/errorbox.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/mainwindow/printchecks.h"
#include "ui/mainwindow/mainwindow.h"
#include "widgetnamed.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Answers every message box as soon as it opens and keeps what it showed: error boxes with OK,
// the print command's questions and notes with their default button (Return), or with the
// answer set for their object name.
class ErrorBoxWatcher : public QObject
{
public:
    // The timer polls every 10 ms because a message box opened by a command runs its own modal
    // event loop inside the click being tested, and this timer keeps firing inside that loop, so
    // the box can be answered while the test's click has not yet returned.
    ErrorBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ErrorBoxWatcher::poll);
        m_timer.start(10);
    }
    // Only boxes named ErrorBox land in captions and texts, in the order they were shown; tests
    // compare whole lists, so the number of error boxes is checked as well as their wording.
    QStringList captions;
    QStringList texts;
    QStringList otherBoxes; // "objectName: text"
    // Keyed by a box's object name; a box whose name is not here is answered with Return, so it
    // takes its default button.
    QHash<QString, QMessageBox::StandardButton> answers;

private:
    // Looks only at the active modal widget, and skips it until it is visible. Each box is closed
    // in the same tick it is recorded, so the next tick does not record it a second time.
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Error boxes are closed with done(Ok) directly, so no button has to be looked up on them.
        if (box->objectName() == u"ErrorBox") {
            captions << box->windowTitle();
            texts << box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        // Recorded before it is answered, so a question that is declined still appears in
        // otherBoxes.
        otherBoxes << box->objectName() + u": "_s + box->text();
        if (answers.contains(box->objectName()))
            box->button(answers.value(box->objectName()))->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    }
    // A member of the watcher, so polling stops when the watcher goes out of scope at the end of
    // its test function and does not answer boxes in the next test.
    QTimer m_timer;
};

// Reads one value of the stored receipt.
QString stored(const QString &databasePath, const QString &sql)
{
    // Filled inside the inner block so the QSqlDatabase handle and the query are destroyed before
    // removeDatabase. Qt warns about, and keeps, a connection that is removed while still in use.
    QString value;
    {
        // A separate connection named "check" reads the file on its own, apart from whatever
        // connection the window holds. It is added and removed on every call, so repeated calls
        // never find the name already taken.
        auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(databasePath);
        // qFatal aborts the whole test run, not only the current test.
        if (!db.open())
            qFatal("cannot open the database");
        QSqlQuery query(sql, db);
        // Returns the first column of the first row. A query with no row yields the marker "<no
        // row>", so a missing record fails a comparison instead of matching an empty expected
        // value.
        if (query.next())
            value = query.value(0).toString();
        else
            value = u"<no row>"_s;
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return value;
}

// Each character goes to whatever widget has focus at that moment, so typing can follow focus as
// it moves. toLatin1 gives 0 for characters outside Latin-1, so the callers pass only ASCII text
// such as "abc", "3.5" or "2025".
void typeText(const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

// QTest runs each private slot as one test, with init before it and cleanup after it, so every
// test starts with its own temporary directory and, once it calls showWindow, its own window.
class TestMainWindow : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the browser: QDesktopServices hands the vendor's address here.
    void openUrl(const QUrl &url) { m_openedUrls << url; }

private Q_SLOTS:
    void init();
    void cleanup();
    void window();
    void toolButtons_data();
    void toolButtons();
    void labels_data();
    void labels();
    void startState();
    void tabOrder();
    void clearKeepsCarriedFields();
    void clearStartsTheNextReceiptInTheCustomerField_data();
    void clearStartsTheNextReceiptInTheCustomerField();
    void commandKeys_data();
    void commandKeys();
    void printStoresWhatTheScreenShows();
    void printCallsTheReportAfterStoring();
    void printStopsOnAParseError();
    void printStopsOnAnAmountThatIsNoNumber();
    void unnamedLinesQuestion_data();
    void unnamedLinesQuestion();
    void printAsksAboutUnnamedLines_data();
    void printAsksAboutUnnamedLines();
    void printTellsWhyAReceiptWithoutNamedLinesIsEmpty();
    void designCallsTheDesigner();
    void commandErrorIsShownAndTheProgramCarriesOn();
    void unusableDatabaseIsShownAndTheWindowStillOpens();
    void vendorSite();

private:
    // Builds, shows and activates a window on the current temporary directory. Key clicks and
    // focus checks in the tests depend on the window being active.
    void showWindow();

    // The window is handed this directory. The unusable-database test places its printdb.mdb file
    // here before showing the window.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Filled by openUrl when QDesktopServices routes an http address to this object.
    QList<QUrl> m_openedUrls;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The window is destroyed first, so it no longer exists when its directory is deleted.
void TestMainWindow::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void TestMainWindow::showWindow()
{
    // The directory is given with a trailing slash.
    m_window = std::make_unique<MainWindow>(m_dir->path() + u'/');
    MainWindowJournal::attach(*m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The entry box starts at y 55, directly under the 55-pixel toolbar, and 55 + 492 = 547 fills the
// window's height exactly.
void TestMainWindow::window()
{
    showWindow();
    QCOMPARE(m_window->windowTitle(), u"泓穆短信平台票据打印系统"_s);
    QCOMPARE(m_window->size(), QSize(669, 547));
    QVERIFY(!m_window->windowIcon().isNull());
    QCOMPARE(m_window->font().pointSize(), 8);
    QCOMPARE(m_window->font().family(), u"MS Sans Serif"_s);
    QCOMPARE(widgetNamed<QGroupBox>(*m_window, "entryBox")->title(), QString());
    QCOMPARE(widgetNamed<QGroupBox>(*m_window, "entryBox")->geometry(), QRect(0, 55, 669, 492));
    QVERIFY(widgetNamed<QComboBox>(*m_window, "categoryBox")->isEditable());
    QCOMPARE(widgetNamed<QComboBox>(*m_window, "categoryBox")->count(), 0);
    QVERIFY(widgetNamed<QDateEdit>(*m_window, "dateEdit")->calendarPopup());
    // A display format without 'H' shows no hour, so the picker edits only a date.
    QVERIFY(!widgetNamed<QDateEdit>(*m_window, "dateEdit")->displayFormat().contains(u'H'));
    // The customer field's background takes the window palette's HighlightedText colour.
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "customerEdit")->palette().color(QPalette::Base),
             m_window->palette().color(QPalette::HighlightedText));
    QCOMPARE(widgetNamed<QToolBar>(*m_window, "toolBar")->geometry(), QRect(0, 0, 669, 55));
    QVERIFY(!widgetNamed<QToolBar>(*m_window, "toolBar")->isMovable());
    QCOMPARE(m_window->gridView().objectName(), u"itemGrid"_s);
}

// position is the button's index when the four buttons are sorted left to right.
void TestMainWindow::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("position");
    QTest::newRow("design") << u"designButton"_s << u"板面设计"_s << 0;
    QTest::newRow("print") << u"printButton"_s << u"打  印"_s << 1;
    QTest::newRow("clear") << u"clearButton"_s << u"清  空"_s << 2;
    QTest::newRow("vendor") << u"vendorButton"_s << u"短信平台"_s << 3;
}

void TestMainWindow::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, position);
    showWindow();
    // Searched under the toolbar, so a button of the same name elsewhere in the window would not
    // count.
    auto *button = widgetNamed<QToolBar>(*m_window, "toolBar")->findChild<QToolButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QVERIFY(!button->icon().pixmap(32, 32).isNull());
    QCOMPARE(button->height(), 52);
    QVERIFY(button->width() >= 55);
    // Left to right in the order of the table.
    QList<QToolButton *> buttons = {widgetNamed<QToolButton>(*m_window, "designButton"),
                                    widgetNamed<QToolButton>(*m_window, "printButton"),
                                    widgetNamed<QToolButton>(*m_window, "clearButton"),
                                    widgetNamed<QToolButton>(*m_window, "vendorButton")};
    // Sorting by x turns screen placement into an index. For example, the print row expects its
    // button second from the left, at index 1.
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    QCOMPARE(buttons.at(position), button);
}

// pixels is the font's pixel size. The customer and address captions use 13, and the others use
// 16.
void TestMainWindow::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    QTest::newRow("dateLabel") << u"dateLabel"_s << u"开票日期："_s << 16;
    QTest::newRow("categoryLabel") << u"categoryLabel"_s << u"行业分类："_s << 16;
    QTest::newRow("numberLabel") << u"numberLabel"_s << u"发票号码："_s << 16;
    QTest::newRow("customerLabel") << u"customerLabel"_s << u"顾客名称："_s << 13;
    QTest::newRow("addressLabel") << u"addressLabel"_s << u"地址："_s << 13;
    QTest::newRow("capitalsLabel") << u"capitalsLabel"_s << u"合计金额大写（人民币）："_s << 16;
    QTest::newRow("remarkLabel") << u"remarkLabel"_s << u"备注："_s << 16;
    QTest::newRow("issuerLabel") << u"issuerLabel"_s << u"开票人："_s << 16;
    QTest::newRow("payeeLabel") << u"payeeLabel"_s << u"收款人："_s << 16;
}

void TestMainWindow::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, pixels);
    showWindow();
    auto *label = widgetNamed<QGroupBox>(*m_window, "entryBox")->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().pixelSize(), pixels);
    QCOMPARE(label->font().family(), u"MS Sans Serif"_s);
    // The whole caption fits its fixed box.
    QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
}

void TestMainWindow::startState()
{
    // The date is read before and after the window opens, so a test that runs across midnight
    // still passes with either day.
    const QDate before = QDate::currentDate();
    showWindow();
    const QDate after = QDate::currentDate();
    const QDate date = widgetNamed<QDateEdit>(*m_window, "dateEdit")->date();
    QVERIFY2(date == before || date == after, qPrintable(date.toString(Qt::ISODate)));

    const ItemGrid &grid = m_window->grid();
    const QStringList captions = {u"项目"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s};
    for (int column = 0; column < ItemGrid::ColumnCount; ++column)
        QCOMPARE(grid.cell(column, ItemGrid::CaptionRow), captions.at(column));
    // The grid stores the total as "0", while the view shows it with two decimals as "0.00".
    QCOMPARE(grid.cell(ItemGrid::AmountColumn, ItemGrid::FooterRow), u"0"_s);
    QCOMPARE(m_window->gridView().displayText(ItemGrid::AmountColumn, ItemGrid::FooterRow),
             u"0.00"_s);
    for (QLineEdit *edit : {widgetNamed<QLineEdit>(*m_window, "numberEdit"),
                            widgetNamed<QLineEdit>(*m_window, "customerEdit"),
                            widgetNamed<QLineEdit>(*m_window, "addressEdit"),
                            widgetNamed<QLineEdit>(*m_window, "capitalsEdit")})
        QVERIFY(edit->text().isEmpty());
    // QTRY_COMPARE is used because focus settles through the event loop after the window is shown.
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(widgetNamed<QDateEdit>(*m_window, "dateEdit")));
}

void TestMainWindow::tabOrder()
{
    showWindow();
    const QList<QWidget *> order = {widgetNamed<QDateEdit>(*m_window, "dateEdit"),
                                    widgetNamed<QComboBox>(*m_window, "categoryBox"),
                                    widgetNamed<QLineEdit>(*m_window, "numberEdit"),
                                    widgetNamed<QLineEdit>(*m_window, "customerEdit"),
                                    widgetNamed<QLineEdit>(*m_window, "addressEdit"),
                                    widgetNamed<QLineEdit>(*m_window, "issuerEdit"),
                                    widgetNamed<QLineEdit>(*m_window, "payeeEdit"),
                                    widgetNamed<QLineEdit>(*m_window, "remarkEdit"),
                                    widgetNamed<QLineEdit>(*m_window, "capitalsEdit"),
                                    &m_window->gridView()};
    // The first widget in the list must already hold focus when the window opens.
    QTRY_COMPARE(QApplication::focusWidget(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // The grid view may pass focus to one of its own children, so landing on a descendant of
        // the expected widget also counts. The failure message names the step and the object that
        // took focus.
        QVERIFY2(focus == order.at(i) || order.at(i)->isAncestorOf(focus),
                 qPrintable(u"step %1: %2"_s.arg(i).arg(focus ? focus->objectName() : u"none"_s)));
    }
}

// Splits the entry into fields that 清空 empties (number, customer, address, capitals and the item
// lines) and fields carried over to the next receipt (date, category, issuer, payee and remark).
void TestMainWindow::clearKeepsCarriedFields()
{
    showWindow();
    const QDate date(2026, 3, 6);
    widgetNamed<QDateEdit>(*m_window, "dateEdit")->setDate(date);
    widgetNamed<QComboBox>(*m_window, "categoryBox")->setEditText(u"餐饮"_s);
    widgetNamed<QLineEdit>(*m_window, "numberEdit")->setText(u"No. 0042"_s);
    widgetNamed<QLineEdit>(*m_window, "customerEdit")->setText(u"张三"_s);
    widgetNamed<QLineEdit>(*m_window, "addressEdit")->setText(u"北京路 1 号"_s);
    widgetNamed<QLineEdit>(*m_window, "issuerEdit")->setText(u"李四"_s);
    widgetNamed<QLineEdit>(*m_window, "payeeEdit")->setText(u"王五"_s);
    widgetNamed<QLineEdit>(*m_window, "remarkEdit")->setText(u"备注文字"_s);
    widgetNamed<QLineEdit>(*m_window, "capitalsEdit")->setText(u"壹圆整"_s);
    m_window->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    m_window->grid().setCell(ItemGrid::AmountColumn, 1, u"12"_s);

    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "clearButton"), Qt::LeftButton);

    for (QLineEdit *edit : {widgetNamed<QLineEdit>(*m_window, "numberEdit"),
                            widgetNamed<QLineEdit>(*m_window, "customerEdit"),
                            widgetNamed<QLineEdit>(*m_window, "addressEdit"),
                            widgetNamed<QLineEdit>(*m_window, "capitalsEdit")})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QCOMPARE(widgetNamed<QDateEdit>(*m_window, "dateEdit")->date(), date);
    QCOMPARE(widgetNamed<QComboBox>(*m_window, "categoryBox")->currentText(), u"餐饮"_s);
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "issuerEdit")->text(), u"李四"_s);
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "payeeEdit")->text(), u"王五"_s);
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "remarkEdit")->text(), u"备注文字"_s);
    QCOMPARE(m_window->grid().cell(ItemGrid::ItemColumn, 1), QString());
    // Row 1 held an amount of 12, so the footer total returning to "0" shows that the total is
    // recomputed after the lines are cleared.
    QCOMPARE(m_window->grid().cell(ItemGrid::AmountColumn, ItemGrid::FooterRow), u"0"_s);
    // The caption row survives the clear while the item rows are emptied.
    QCOMPARE(m_window->grid().cell(ItemGrid::ItemColumn, ItemGrid::CaptionRow), u"项目"_s);
}

void TestMainWindow::clearStartsTheNextReceiptInTheCustomerField_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("grid idle, button") << false << false;
    QTest::newRow("cell being edited, button") << true << false;
    QTest::newRow("cell being edited, Ctrl+N") << true << true;
}

// After 清空 the grid's cursor is on row 1 and the focus in 顾客名称, never in the date picker,
// where the next arrow or digit would change the date unseen; also when a cell was being edited.
void TestMainWindow::clearStartsTheNextReceiptInTheCustomerField()
{
    QFETCH(bool, editing);
    QFETCH(bool, byKey);
    showWindow();
    auto *date = widgetNamed<QDateEdit>(*m_window, "dateEdit");
    const QDate day(2026, 12, 13);
    date->setDate(day);
    ItemGridView &view = m_window->gridView();
    // The cursor is first put on row 5, away from where the clear should leave it, so the later
    // row check can fail.
    view.setCurrentCell(ItemGrid::ItemColumn, 5);
    view.setFocus();
    QTRY_VERIFY(view.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &view);
    if (editing) {
        // Typing into row 2 opens an editor. After the clear that cell is empty, whichever way the
        // open edit was ended.
        view.setCurrentCell(ItemGrid::ItemColumn, 2);
        typeText(u"abc"_s);
        QVERIFY(view.isEditing());
    }
    if (byKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    else
        QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "clearButton"), Qt::LeftButton);

    QVERIFY(!view.isEditing());
    QCOMPARE(view.currentRow(), int(ItemGrid::FirstItemRow));
    QCOMPARE(view.currentColumn(), int(ItemGrid::ItemColumn));
    QCOMPARE(m_window->grid().cell(ItemGrid::ItemColumn, 2), QString());
    QTRY_COMPARE(QApplication::focusWidget(), widgetNamed<QLineEdit>(*m_window, "customerEdit"));
    // The next keys go to the customer, not to the date.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    typeText(u"2025"_s);
    QCOMPARE(date->date(), day);
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "customerEdit")->text(), u"2025"_s);
}

void TestMainWindow::commandKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("key");
    // Three rows take their key from MainWindow; the journal row states its key, Ctrl+J, directly.
    QTest::newRow("打印") << u"printButton"_s << MainWindow::printKey();
    QTest::newRow("清空") << u"clearButton"_s << MainWindow::clearKey();
    QTest::newRow("板面设计") << u"designButton"_s << MainWindow::designKey();
    QTest::newRow("票据记录") << u"journalButton"_s << QKeySequence(Qt::CTRL | Qt::Key_J);
}

// Each command's key is named in its button's tooltip and accessible name, is none that a field
// or the grid uses, and works from a field and from a cell being edited.
void TestMainWindow::commandKeys()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, key);
    showWindow();
    // widgetNamed takes a C string, so the row's name is converted to Latin-1 first.
    auto *toolButton = widgetNamed<QToolButton>(*m_window, button.toLatin1().constData());
    // NativeText is the form a user sees on this platform, so that is the text the tooltip and
    // accessible name must contain.
    const QString keyText = key.toString(QKeySequence::NativeText);
    QVERIFY2(toolButton->toolTip().contains(keyText), qPrintable(toolButton->toolTip()));
    QVERIFY2(toolButton->toolTip().contains(u"F1"_s), qPrintable(toolButton->toolTip()));
    QVERIFY2(toolButton->accessibleName().contains(keyText), qPrintable(toolButton->accessibleName()));
    // The grid's own keys and every standard editing key stay with the fields and the grid.
    const QList<QKeySequence> gridKeys{QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return),
                                       QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Tab),
                                       QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Delete)};
    QVERIFY(!gridKeys.contains(key));
    // Walks the StandardKey values from HelpContents through Cancel and rejects any command key
    // bound to one of them on this platform. The only exceptions are keys equal to the standard
    // Print or New key, such as the Ctrl+N that the clear test sends.
    for (int standard = QKeySequence::HelpContents; standard <= QKeySequence::Cancel; ++standard) {
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::StandardKey(standard));
        QVERIFY2(!bindings.contains(key) || key == QKeySequence(QKeySequence::Print)
                     || key == QKeySequence(QKeySequence::New),
                 qPrintable(QString::number(standard)));
    }

    // The key counts only if it emits the button's clicked signal, so the key and the button must
    // run the same command.
    int clicks = 0;
    connect(toolButton, &QToolButton::clicked, this, [&clicks] { ++clicks; });
    // A receipt with a named line: the print asks nothing.
    m_window->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    m_window->grid().setCell(ItemGrid::AmountColumn, 1, u"1"_s);
    m_window->setShowReport([] {});
    m_window->setDesignReport([] {});
    // From a field ...
    auto *customer = widgetNamed<QLineEdit>(*m_window, "customerEdit");
    customer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), customer);
    QTest::keySequence(customer, key);
    QTRY_COMPARE(clicks, 1);
    // Lets a window opened by the command become active. If that window is the journal, it is
    // closed and the main window is activated again, so the second key goes to the main window.
    QApplication::processEvents();
    if (QWidget *window = QApplication::activeWindow(); window != m_window.get()) {
        window->close(); // 票据记录
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // ... and from a cell being edited.
    ItemGridView &view = m_window->gridView();
    view.setCurrentCell(ItemGrid::ItemColumn, 1);
    view.setFocus();
    QTRY_VERIFY(view.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &view);
    // Typing "x" opens an editor in the cell, and the command key must still reach the window
    // while that editor has focus.
    typeText(u"x"_s);
    QVERIFY(view.isEditing());
    QTest::keySequence(QApplication::focusWidget(), key);
    QTRY_COMPARE(clicks, 2);
}

void TestMainWindow::printStoresWhatTheScreenShows()
{
    showWindow();
    ItemGrid &grid = m_window->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::QuantityColumn, 1, u"2"_s);
    widgetNamed<QLineEdit>(*m_window, "numberEdit")->setText(u"0042"_s);

    // The price is typed and the print clicked without leaving the cell.
    ItemGridView &view = m_window->gridView();
    view.setCurrentCell(ItemGrid::PriceColumn, 1);
    view.setFocus();
    QTRY_VERIFY(view.isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == &view);
    typeText(u"3.5"_s);
    QVERIFY(view.isEditing());
    // The click comes while "3.5" is still in the cell editor, so the edit must be committed
    // before anything is computed or stored.
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);

    // The line rule ran first: amount, total and capitals agree with 2 x 3.5.
    QCOMPARE(grid.cell(ItemGrid::PriceColumn, 1), u"3.5"_s);
    // Quantity 2 times price 3.5 gives 7, stored without decimals as "7"; the capitals follow from
    // the same 7.
    QCOMPARE(grid.cell(ItemGrid::AmountColumn, 1), u"7"_s);
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "capitalsEdit")->text(), u"柒圆整"_s);
    const QString db = m_window->databasePath();
    QCOMPARE(stored(db, u"select 单价 from xm"_s), u"3.5"_s);
    QCOMPARE(stored(db, u"select 金额 from xm"_s), u"7"_s);
    // xm holds one record per named line, and fp holds the receipt with its totals and number.
    QCOMPARE(stored(db, u"select count(*) from xm"_s), u"1"_s);
    QCOMPARE(stored(db, u"select 小写金额 from fp"_s), u"7"_s);
    QCOMPARE(stored(db, u"select 大写金额 from fp"_s), u"柒圆整"_s);
    QCOMPARE(stored(db, u"select 发票号码 from fp"_s), u"0042"_s);
    // The entry stays as it was, 发票号码 too: printed again (after a paper jam), it is the same
    // receipt; 清空 proposes the next number.
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), u"0042"_s);
    // The customer field was never filled, so it stays empty after the print.
    QCOMPARE(widgetNamed<QLineEdit>(*m_window, "customerEdit")->text(), QString());
}

void TestMainWindow::printCallsTheReportAfterStoring()
{
    showWindow();
    widgetNamed<QLineEdit>(*m_window, "customerEdit")->setText(u"O'Neil"_s);
    // The receipt has no named line, so the print shows a note, which the watcher answers.
    ErrorBoxWatcher watcher; // the note that the receipt has no named line
    QString seen;
    // The report callback reads the database while it runs, so the receipt must already be stored
    // before the report is called. The customer name contains a single quote, and it must come
    // back unchanged.
    m_window->setShowReport(
        [&] { seen = stored(m_window->databasePath(), u"select 顾客名称 from fp"_s); });
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);
    QCOMPARE(seen, u"O'Neil"_s);
}

void TestMainWindow::printStopsOnAParseError()
{
    showWindow();
    ErrorBoxWatcher watcher;
    bool reportShown = false;
    m_window->setShowReport([&] { reportShown = true; });
    ItemGrid &grid = m_window->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    // "3x" is not a number. The cursor rests on this cell when the print is clicked.
    grid.setCell(ItemGrid::QuantityColumn, 1, u"3x"_s);
    grid.setCell(ItemGrid::PriceColumn, 1, u"2"_s);
    m_window->gridView().setCurrentCell(ItemGrid::QuantityColumn, 1);

    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);

    // Exactly one error box appears, with the parser's message. No report is shown and no fp
    // record is written.
    QCOMPARE(watcher.texts, QStringList{u"'3x' is not a valid floating point value."_s});
    QVERIFY(!reportShown);
    QCOMPARE(stored(m_window->databasePath(), u"select count(*) from fp"_s), u"0"_s);
}

void TestMainWindow::printStopsOnAnAmountThatIsNoNumber()
{
    showWindow();
    ErrorBoxWatcher watcher;
    bool reportShown = false;
    m_window->setShowReport([&] { reportShown = true; });
    ItemGrid &grid = m_window->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::AmountColumn, 1, u"5"_s);
    grid.setCell(ItemGrid::ItemColumn, 3, u"笔"_s);
    grid.setCell(ItemGrid::AmountColumn, 3, u"12abc"_s);
    // The view marks the bad amount in row 3 before any print, while the amount 5 in row 1 is not
    // marked.
    QVERIFY(m_window->gridView().isBadAmount(ItemGrid::AmountColumn, 3));
    QVERIFY(!m_window->gridView().isBadAmount(ItemGrid::AmountColumn, 1));

    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);

    // The caption rule adds no second full stop to a sentence that ends in "。".
    QCOMPARE(watcher.texts,
             QStringList{u"第 3 行的金额“12abc”不是数字。请改正这一行的金额后再打印。"_s});
    QVERIFY(!reportShown);
    QCOMPARE(stored(m_window->databasePath(), u"select count(*) from fp"_s), u"0"_s);
    // The cursor waits on the amount to correct.
    QCOMPARE(m_window->gridView().currentRow(), 3);
    QCOMPARE(m_window->gridView().currentColumn(), int(ItemGrid::AmountColumn));
}

void TestMainWindow::unnamedLinesQuestion_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("question");
    // With one row the question speaks of 这一行 and 它. With several rows they are joined with 、 and
    // it speaks of 这些行 and 它们.
    QTest::newRow("one") << QList<int>{
        3} << u"第 3 行有金额但没有项目名称，这一行不会打印，合计仍包括它。继续打印？"_s;
    QTest::newRow("several") << QList<int>{
        2, 5,
        8} << u"第 2、5、8 行有金额但没有项目名称，这些行不会打印，合计仍包括它们。继续打印？"_s;
}

void TestMainWindow::unnamedLinesQuestion()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, question);
    // A static function, tested without a window.
    QCOMPARE(PrintChecks::unnamedLinesQuestion(rows), question);
}

void TestMainWindow::printAsksAboutUnnamedLines_data()
{
    // An empty answer leaves the watcher pressing Return, so the question's default button
    // decides; the row name says the default does not print.
    QTest::addColumn<QString>("answer"); // "", the default (Return), or "yes"
    QTest::addColumn<bool>("printed");
    QTest::newRow("default does not print") << QString() << false;
    QTest::newRow("yes prints") << u"yes"_s << true;
}

void TestMainWindow::printAsksAboutUnnamedLines()
{
    QFETCH(QString, answer);
    QFETCH(bool, printed);
    showWindow();
    ErrorBoxWatcher watcher;
    // The watcher finds the question by its object name.
    if (answer == u"yes")
        watcher.answers.insert(u"UnnamedLinesQuestion"_s, QMessageBox::Yes);
    bool reportShown = false;
    m_window->setShowReport([&] { reportShown = true; });
    ItemGrid &grid = m_window->grid();
    // Row 1 is named with an amount of 5. Row 3 has an amount of 2 but no name, so it is the only
    // row listed. The total is 5 + 2 = 7.
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::AmountColumn, 1, u"5"_s);
    grid.setCell(ItemGrid::AmountColumn, 3, u"2"_s);
    grid.setCell(ItemGrid::QuantityColumn, 4, u"1"_s); // no amount: nothing is lost

    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);

    QCOMPARE(watcher.otherBoxes,
             QStringList{u"UnnamedLinesQuestion: 第 3 行有金额但没有项目名称，这一行不会打印，"
                         "合计仍包括它。继续打印？"_s});
    // The question is the only box shown; no error box appears.
    QVERIFY(watcher.texts.isEmpty());
    QCOMPARE(reportShown, printed);
    const QString db = m_window->databasePath();
    QCOMPARE(stored(db, u"select count(*) from fp"_s), printed ? u"1"_s : u"0"_s);
    if (printed) {
        // Named lines are stored as always; the total holds the unnamed line.
        QCOMPARE(stored(db, u"select count(*) from xm"_s), u"1"_s);
        QCOMPARE(stored(db, u"select 项目 || '|' || 金额 from xm"_s), u"纸张|5"_s);
        QCOMPARE(stored(db, u"select 小写金额 from fp"_s), u"7"_s);
        QCOMPARE(stored(db, u"select 大写金额 from fp"_s), u"柒圆整"_s);
    }
}

// Rows 2 and 5 carry amounts of 3 and 4 but no names, so the total is 7. Only a note is shown,
// without the unnamed-lines question, and the print still stores the receipt and calls the report.
void TestMainWindow::printTellsWhyAReceiptWithoutNamedLinesIsEmpty()
{
    showWindow();
    ErrorBoxWatcher watcher;
    bool reportShown = false;
    m_window->setShowReport([&] { reportShown = true; });
    m_window->grid().setCell(ItemGrid::AmountColumn, 2, u"3"_s);
    m_window->grid().setCell(ItemGrid::AmountColumn, 5, u"4"_s);

    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);

    // One note, no question on top of it; the receipt is stored and the (empty) preview shown.
    QCOMPARE(watcher.otherBoxes,
             QStringList{u"EmptyReceiptNote: 票据中没有填写了项目名称的行，预览中不会有页面："
                         "只有填写了项目名称的行才会打印。"_s});
    QVERIFY(reportShown);
    QCOMPARE(stored(m_window->databasePath(), u"select 小写金额 from fp"_s), u"7"_s);
}

void TestMainWindow::designCallsTheDesigner()
{
    showWindow();
    int designs = 0;
    // setDesignReport takes a callable; passing an empty one makes the design button do nothing,
    // so the counter stays at 1.
    m_window->setDesignReport([&] { ++designs; });
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "designButton"), Qt::LeftButton);
    QCOMPARE(designs, 1);
    // Without a designer the command does nothing.
    m_window->setDesignReport({});
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "designButton"), Qt::LeftButton);
    QCOMPARE(designs, 1);
}

void TestMainWindow::commandErrorIsShownAndTheProgramCarriesOn()
{
    showWindow();
    ErrorBoxWatcher watcher;
    // The report callback throws, so the print fails after the receipt is stored, where the report
    // would open.
    m_window->setShowReport([] { throw Error(u"报表模板无法打开，请检查 printpf.fr3"_s); });

    // The failure is shown where the command started; nothing reaches the signal that ran it.
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);
    // The shown text gains a closing ".", unlike the earlier message that already ended in "。".
    QCOMPARE(watcher.texts, QStringList{u"报表模板无法打开，请检查 printpf.fr3."_s});
    QCOMPARE(watcher.captions,
             QStringList{ErrorBox::caption(QCoreApplication::applicationFilePath())});
    // The caption comes from the executable's path; for this test program it is "tst_mainwindow".
    QCOMPARE(watcher.captions.first(), u"tst_mainwindow"_s);

    // The window goes on working.
    widgetNamed<QLineEdit>(*m_window, "numberEdit")->setText(u"1"_s);
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "clearButton"), Qt::LeftButton);
    QVERIFY(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text().isEmpty());
    // The callback still throws, so a second print adds a second error box. This shows that the
    // window still handles commands after a failure.
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);
    QCOMPARE(watcher.texts.size(), 2);
}

void TestMainWindow::unusableDatabaseIsShownAndTheWindowStillOpens()
{
    // A file that is not a database is placed where the window looks for its database.
    const QString path = m_dir->path() + u"/printdb.mdb"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no database, and it must survive\n");
    }
    // The watcher is created before the window is shown, because the error appears while the
    // window opens.
    ErrorBoxWatcher watcher;
    showWindow();
    QCOMPARE(watcher.texts.size(), 1);
    QVERIFY(m_window->isVisible());
    // The show still reset the entry.
    QCOMPARE(m_window->grid().cell(ItemGrid::ItemColumn, ItemGrid::CaptionRow), u"项目"_s);
    // A print shows the error again and leaves the file alone.
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);
    QCOMPARE(watcher.texts.size(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The print shows the error again, and the file's bytes are unchanged afterwards.
    QCOMPARE(file.readAll(), QByteArray("this is no database, and it must survive\n"));
}

void TestMainWindow::vendorSite()
{
    showWindow();
    // QDesktopServices calls the slot named "openUrl" for http addresses instead of opening a
    // browser. The handler is removed right after the click, so no other test is affected.
    QDesktopServices::setUrlHandler(u"http"_s, this, "openUrl");
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "vendorButton"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QCOMPARE(m_openedUrls, QList<QUrl>{QUrl(QString::fromLatin1(MainWindow::VendorUrl))});
}

// Runs the tests under the program's own Application object instead of a plain QApplication. qExec
// runs the private slots in the order they are declared.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"

// The main window: start-up state, the reset, the print, design and vendor-site commands, and
// errors shown by the application object with the program carrying on.

#include "core/error.h"
#include "core/itemgrid.h"
#include "ui/application.h"
#include "ui/mainwindow/errorbox.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/mainwindow/printchecks.h"
#include "ui/mainwindow/tform1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QHash>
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
    // Polls every 10 ms instead of waiting for a signal: a box opened with exec() inside a click
    // handler runs its own event loop, which still fires this timer. The box is answered before
    // QTest::mouseClick returns, so the watcher must exist before the click.
    ErrorBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ErrorBoxWatcher::poll);
        m_timer.start(10);
    }
    // Title and text of each error box, in the order shown; tests compare whole lists, so one
    // error shown twice gives two entries.
    QStringList captions;
    QStringList texts;
    QStringList otherBoxes; // "objectName: text"
    // Button to click for boxes with these object names; any other box that is not an error box
    // gets Return, which presses its default button.
    QHash<QString, QMessageBox::StandardButton> answers;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box that is not yet visible is left for a later tick, so it is not answered before it
        // is shown.
        if (!box || !box->isVisible())
            return;
        // Error boxes are told apart by object name alone and are always closed with Ok, whatever
        // buttons they carry.
        if (box->objectName() == u"ErrorBox") {
            captions << box->windowTitle();
            texts << box->text();
            box->done(QMessageBox::Ok);
            // Returning here keeps an error box out of otherBoxes, so tests can check that no
            // question or note appeared next to an error.
            return;
        }
        // Recorded before the box is answered, while it still exists.
        otherBoxes << box->objectName() + u": "_s + box->text();
        if (answers.contains(box->objectName()))
            box->button(answers.value(box->objectName()))->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    }
    QTimer m_timer;
};

// Reads one value of the stored receipt.
QString stored(const QString &databasePath, const QString &sql)
{
    QString value;
    {
        // Opens its own connection named "check" for each read, separate from the form's, and
        // removes it afterwards; the inner scope destroys db and query first, because
        // removeDatabase expects no handle to the connection to be left alive.
        auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(databasePath);
        if (!db.open())
            qFatal("cannot open the database");
        QSqlQuery query(sql, db);
        // Without a row the helper returns "<no row>", so a failed comparison shows a missing row
        // instead of an empty string.
        if (query.next())
            value = query.value(0).toString();
        else
            value = u"<no row>"_s;
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return value;
}

// Sends one key press per character to whatever widget has focus; each character goes through
// toLatin1, so it serves plain ASCII input such as "3.5".
void typeText(const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

// Each test opens a new window on a new temporary directory, so receipts stored by one print never
// reach the next test or data row.
class TestTForm1 : public QObject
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
    void showForm();

    // Folder whose path, ending in '/', the form gets on construction; printdb.mdb in it is the
    // file unusableDatabaseIsShownAndTheWindowStillOpens prepares.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // URLs the form opened through QDesktopServices while openUrl was the http handler.
    QList<QUrl> m_openedUrls;
};

// Runs before each test function and each data row, so every row starts with an empty folder.
void TestTForm1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTForm1::cleanup()
{
    // The form is destroyed before the folder, so the window goes before the directory it was
    // given is deleted.
    m_form.reset();
    m_dir.reset();
}

void TestTForm1::showForm()
{
    // The window is created here rather than in init, so a test can put files into m_dir before
    // the form starts.
    m_form = std::make_unique<TForm1>(m_dir->path() + u'/');
    m_form->show();
    // Waiting for activation matters to the focus checks, which need the window to hold keyboard
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestTForm1::window()
{
    showForm();
    QCOMPARE(m_form->windowTitle(), u"泓穆短信平台票据打印系统"_s);
    QCOMPARE(m_form->size(), QSize(669, 547));
    QVERIFY(!m_form->windowIcon().isNull());
    QCOMPARE(m_form->font().pointSize(), 8);
    QCOMPARE(m_form->font().family(), u"MS Sans Serif"_s);
    QCOMPARE(m_form->GroupBox1->title(), QString());
    // The group box fills the window below the 55-pixel toolbar: 55 + 492 = 547, the window
    // height.
    QCOMPARE(m_form->GroupBox1->geometry(), QRect(0, 55, 669, 492));
    QVERIFY(m_form->ComboBox1->isEditable());
    QCOMPARE(m_form->ComboBox1->count(), 0);
    QVERIFY(m_form->DateTimePicker1->calendarPopup());
    QVERIFY(!m_form->DateTimePicker1->displayFormat().contains(u'H'));
    // Edit2's background must use the palette's highlighted-text colour.
    QCOMPARE(m_form->Edit2->palette().color(QPalette::Base),
             m_form->palette().color(QPalette::HighlightedText));
    QCOMPARE(m_form->sToolBar1->geometry(), QRect(0, 0, 669, 55));
    QVERIFY(!m_form->sToolBar1->isMovable());
    QCOMPARE(m_form->AdvStringGrid1->objectName(), u"AdvStringGrid1"_s);
}

// position is the button's place counting from the left, 0 for the leftmost.
void TestTForm1::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("position");
    QTest::newRow("design") << u"ToolButton7"_s << u"板面设计"_s << 0;
    QTest::newRow("print") << u"ToolButton8"_s << u"打  印"_s << 1;
    QTest::newRow("clear") << u"ToolButton10"_s << u"清  空"_s << 2;
    QTest::newRow("vendor") << u"ToolButton12"_s << u"短信平台"_s << 3;
}

void TestTForm1::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, position);
    showForm();
    auto *button = m_form->sToolBar1->findChild<QToolButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QVERIFY(!button->icon().pixmap(32, 32).isNull());
    QCOMPARE(button->height(), 52);
    // Height is fixed at 52, width only has a floor, so longer captions may widen a button.
    QVERIFY(button->width() >= 55);
    // Left to right in the order of the table.
    QList<QToolButton *> buttons = {m_form->ToolButton7, m_form->ToolButton8, m_form->ToolButton10,
                                    m_form->ToolButton12};
    // Sorting by x gives the on-screen order whatever the toolbar's internal order is; the row's
    // button must sit at its position in it.
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    QCOMPARE(buttons.at(position), button);
}

void TestTForm1::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    // Most captions use 16-pixel type; the customer name and address labels use 13.
    QTest::newRow("Label6") << u"Label6"_s << u"开票日期："_s << 16;
    QTest::newRow("Label2") << u"Label2"_s << u"行业分类："_s << 16;
    QTest::newRow("Label3") << u"Label3"_s << u"发票号码："_s << 16;
    QTest::newRow("Label4") << u"Label4"_s << u"顾客名称："_s << 13;
    QTest::newRow("Label5") << u"Label5"_s << u"地址："_s << 13;
    QTest::newRow("Label8") << u"Label8"_s << u"合计金额大写（人民币）："_s << 16;
    QTest::newRow("Label9") << u"Label9"_s << u"备注："_s << 16;
    QTest::newRow("Label1") << u"Label1"_s << u"开票人："_s << 16;
    QTest::newRow("Label7") << u"Label7"_s << u"收款人："_s << 16;
}

void TestTForm1::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, pixels);
    showForm();
    auto *label = m_form->GroupBox1->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().pixelSize(), pixels);
    QCOMPARE(label->font().family(), u"MS Sans Serif"_s);
    // The whole caption fits its fixed box.
    QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
}

void TestTForm1::startState()
{
    // The date is read before and after the window opens, so a run across midnight still passes:
    // the picker must show one of the two days.
    const QDate before = QDate::currentDate();
    showForm();
    const QDate after = QDate::currentDate();
    const QDate date = m_form->DateTimePicker1->date();
    QVERIFY2(date == before || date == after, qPrintable(date.toString(Qt::ISODate)));

    const ItemGrid &grid = m_form->grid();
    const QStringList captions = {u"项目"_s, u"单位"_s, u"数量"_s, u"单价"_s, u"金额"_s};
    // The caption row holds the five column titles in order, one per column up to ColumnCount.
    for (int column = 0; column < ItemGrid::ColumnCount; ++column)
        QCOMPARE(grid.cell(column, ItemGrid::CaptionRow), captions.at(column));
    QCOMPARE(grid.cell(ItemGrid::AmountColumn, ItemGrid::FooterRow), u"0"_s);
    // The footer amount is stored as "0" but shown with two decimals as "0.00"; stored and shown
    // text are kept apart.
    QCOMPARE(m_form->gridView().displayText(ItemGrid::AmountColumn, ItemGrid::FooterRow),
             u"0.00"_s);
    for (QLineEdit *edit : {m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Edit7})
        QVERIFY(edit->text().isEmpty());
    // Focus is set after the show, so the check retries until it lands on the date picker.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_form->DateTimePicker1));
}

void TestTForm1::tabOrder()
{
    showForm();
    const QList<QWidget *> order = {m_form->DateTimePicker1, m_form->ComboBox1, m_form->Edit1,
                                    m_form->Edit2,           m_form->Edit3,     m_form->Edit4,
                                    m_form->Edit5,           m_form->Edit6,     m_form->Edit7,
                                    m_form->AdvStringGrid1};
    QTRY_COMPARE(QApplication::focusWidget(), order.first());
    // Each Tab must land on the next widget or on a child of it, which covers widgets whose focus
    // sits on an inner child, such as the grid's editor.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == order.at(i) || order.at(i)->isAncestorOf(focus),
                 qPrintable(u"step %1: %2"_s.arg(i).arg(focus ? focus->objectName() : u"none"_s)));
    }
}

// Clear empties the invoice number, customer, address, capitals and every grid line, but keeps the
// date, the category and Edit4 to Edit6, so they carry over to the next receipt.
void TestTForm1::clearKeepsCarriedFields()
{
    showForm();
    const QDate date(2026, 3, 6);
    m_form->DateTimePicker1->setDate(date);
    m_form->ComboBox1->setEditText(u"餐饮"_s);
    m_form->Edit1->setText(u"No. 0042"_s);
    m_form->Edit2->setText(u"张三"_s);
    m_form->Edit3->setText(u"北京路 1 号"_s);
    m_form->Edit4->setText(u"李四"_s);
    m_form->Edit5->setText(u"王五"_s);
    m_form->Edit6->setText(u"备注文字"_s);
    m_form->Edit7->setText(u"壹圆整"_s);
    m_form->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    m_form->grid().setCell(ItemGrid::AmountColumn, 1, u"12"_s);

    QTest::mouseClick(m_form->ToolButton10, Qt::LeftButton);

    for (QLineEdit *edit : {m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Edit7})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QCOMPARE(m_form->DateTimePicker1->date(), date);
    QCOMPARE(m_form->ComboBox1->currentText(), u"餐饮"_s);
    QCOMPARE(m_form->Edit4->text(), u"李四"_s);
    QCOMPARE(m_form->Edit5->text(), u"王五"_s);
    QCOMPARE(m_form->Edit6->text(), u"备注文字"_s);
    QCOMPARE(m_form->grid().cell(ItemGrid::ItemColumn, 1), QString());
    // The cleared grid gets back its footer total "0" and its caption row, not just blank cells.
    QCOMPARE(m_form->grid().cell(ItemGrid::AmountColumn, ItemGrid::FooterRow), u"0"_s);
    QCOMPARE(m_form->grid().cell(ItemGrid::ItemColumn, ItemGrid::CaptionRow), u"项目"_s);
}

void TestTForm1::printStoresWhatTheScreenShows()
{
    showForm();
    ItemGrid &grid = m_form->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::QuantityColumn, 1, u"2"_s);
    m_form->Edit1->setText(u"0042"_s);

    // The price is typed and the print clicked without leaving the cell.
    ItemGridView &view = m_form->gridView();
    // The price is typed into an open cell editor and never committed, so the print must take the
    // pending edit before it computes or stores anything.
    view.setCurrentCell(ItemGrid::PriceColumn, 1);
    view.setFocus();
    QTRY_VERIFY(view.isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == &view);
    typeText(u"3.5"_s);
    QVERIFY(view.isEditing());
    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);

    // The line rule ran first: amount, total and capitals agree with 2 x 3.5.
    QCOMPARE(grid.cell(ItemGrid::PriceColumn, 1), u"3.5"_s);
    QCOMPARE(grid.cell(ItemGrid::AmountColumn, 1), u"7"_s);
    QCOMPARE(m_form->Edit7->text(), u"柒圆整"_s);
    const QString db = m_form->databasePath();
    QCOMPARE(stored(db, u"select 单价 from xm"_s), u"3.5"_s);
    QCOMPARE(stored(db, u"select 金额 from xm"_s), u"7"_s);
    // Only row 1 has an item name, so xm receives exactly one line.
    QCOMPARE(stored(db, u"select count(*) from xm"_s), u"1"_s);
    QCOMPARE(stored(db, u"select 小写金额 from fp"_s), u"7"_s);
    QCOMPARE(stored(db, u"select 大写金额 from fp"_s), u"柒圆整"_s);
    QCOMPARE(stored(db, u"select 发票号码 from fp"_s), u"0042"_s);
    // The entry stays as it was, but for 发票号码: it proposes the next number.
    QCOMPARE(m_form->Edit1->text(), u"0043"_s);
    // The customer field was empty before the print and stays empty.
    QCOMPARE(m_form->Edit2->text(), QString());
}

void TestTForm1::printCallsTheReportAfterStoring()
{
    showForm();
    m_form->Edit2->setText(u"O'Neil"_s);
    ErrorBoxWatcher watcher; // the note that the receipt has no named line
    QString seen;
    m_form->setShowReport([&] {
        // The report callback reads fp itself, so seeing the name proves the receipt was stored
        // before the report ran; a name with a quote character must also come back intact.
        seen = stored(m_form->databasePath(), u"select 顾客名称 from fp"_s);
    });
    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);
    QCOMPARE(seen, u"O'Neil"_s);
}

void TestTForm1::printStopsOnAParseError()
{
    showForm();
    ErrorBoxWatcher watcher;
    bool reportShown = false;
    m_form->setShowReport([&] { reportShown = true; });
    ItemGrid &grid = m_form->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::QuantityColumn, 1, u"3x"_s);
    grid.setCell(ItemGrid::PriceColumn, 1, u"2"_s);
    // The cursor sits on the bad quantity, the cell the print has to parse first.
    m_form->gridView().setCurrentCell(ItemGrid::QuantityColumn, 1);

    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);

    // The parse message is shown as one error box, and the print stops before storing: no fp row
    // and no report.
    QCOMPARE(watcher.texts, QStringList{u"'3x' is not a valid floating point value."_s});
    QVERIFY(!reportShown);
    QCOMPARE(stored(m_form->databasePath(), u"select count(*) from fp"_s), u"0"_s);
}

void TestTForm1::printStopsOnAnAmountThatIsNoNumber()
{
    showForm();
    ErrorBoxWatcher watcher;
    bool reportShown = false;
    m_form->setShowReport([&] { reportShown = true; });
    ItemGrid &grid = m_form->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::AmountColumn, 1, u"5"_s);
    grid.setCell(ItemGrid::ItemColumn, 3, u"笔"_s);
    grid.setCell(ItemGrid::AmountColumn, 3, u"12abc"_s);
    // The view flags row 3's amount as bad before any print, and leaves the numeric one on row 1
    // unflagged.
    QVERIFY(m_form->gridView().isBadAmount(ItemGrid::AmountColumn, 3));
    QVERIFY(!m_form->gridView().isBadAmount(ItemGrid::AmountColumn, 1));

    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);

    // The caption rule adds no second full stop to a sentence that ends in "。".
    QCOMPARE(watcher.texts,
             QStringList{u"第 3 行的金额“12abc”不是数字。请改正这一行的金额后再打印。"_s});
    QVERIFY(!reportShown);
    QCOMPARE(stored(m_form->databasePath(), u"select count(*) from fp"_s), u"0"_s);
    // The cursor waits on the amount to correct.
    QCOMPARE(m_form->gridView().currentRow(), 3);
    QCOMPARE(m_form->gridView().currentColumn(), int(ItemGrid::AmountColumn));
}

void TestTForm1::unnamedLinesQuestion_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("question");
    // One row gives the singular wording, 这一行 and 它.
    QTest::newRow("one") << QList<int>{3}
                         << u"第 3 行有金额但没有项目名称，这一行不会打印，合计仍包括它。继续打印？"_s;
    // Several rows are joined with "、" and take the plural wording, 这些行 and 它们.
    QTest::newRow("several") << QList<int>{2, 5, 8}
                             << u"第 2、5、8 行有金额但没有项目名称，这些行不会打印，合计仍包括它们。继续打印？"_s;
}

void TestTForm1::unnamedLinesQuestion()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, question);
    QCOMPARE(PrintChecks::unnamedLinesQuestion(rows), question);
}

void TestTForm1::printAsksAboutUnnamedLines_data()
{
    QTest::addColumn<QString>("answer"); // "", the default (Return), or "yes"
    QTest::addColumn<bool>("printed");
    // An empty answer leaves the watcher pressing Return, so the question's default button must be
    // the one that does not print.
    QTest::newRow("default does not print") << QString() << false;
    QTest::newRow("yes prints") << u"yes"_s << true;
}

void TestTForm1::printAsksAboutUnnamedLines()
{
    QFETCH(QString, answer);
    QFETCH(bool, printed);
    showForm();
    ErrorBoxWatcher watcher;
    if (answer == u"yes")
        watcher.answers.insert(u"UnnamedLinesQuestion"_s, QMessageBox::Yes);
    bool reportShown = false;
    m_form->setShowReport([&] { reportShown = true; });
    ItemGrid &grid = m_form->grid();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸张"_s);
    grid.setCell(ItemGrid::AmountColumn, 1, u"5"_s);
    // Row 3 has an amount but no name, so it triggers the question.
    grid.setCell(ItemGrid::AmountColumn, 3, u"2"_s);
    grid.setCell(ItemGrid::QuantityColumn, 4, u"1"_s); // no amount: nothing is lost

    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);

    // Only row 3 is listed: the question names lines that have an amount, not every line without a
    // name.
    QCOMPARE(watcher.otherBoxes,
             QStringList{u"UnnamedLinesQuestion: 第 3 行有金额但没有项目名称，这一行不会打印，"
                         "合计仍包括它。继续打印？"_s});
    QVERIFY(watcher.texts.isEmpty());
    QCOMPARE(reportShown, printed);
    const QString db = m_form->databasePath();
    QCOMPARE(stored(db, u"select count(*) from fp"_s), printed ? u"1"_s : u"0"_s);
    if (printed) {
        // Named lines are stored as always; the total holds the unnamed line.
        QCOMPARE(stored(db, u"select count(*) from xm"_s), u"1"_s);
        QCOMPARE(stored(db, u"select 项目 || '|' || 金额 from xm"_s), u"纸张|5"_s);
        // The total counts the unnamed line: 5 + 2 = 7, written in capitals as 柒圆整, while xm holds
        // only the named line.
        QCOMPARE(stored(db, u"select 小写金额 from fp"_s), u"7"_s);
        QCOMPARE(stored(db, u"select 大写金额 from fp"_s), u"柒圆整"_s);
    }
}

void TestTForm1::printTellsWhyAReceiptWithoutNamedLinesIsEmpty()
{
    showForm();
    ErrorBoxWatcher watcher;
    bool reportShown = false;
    m_form->setShowReport([&] { reportShown = true; });
    // Rows 2 and 5 carry 3 + 4 = 7 with no item names, so no line will print; the form gives the
    // empty-receipt note instead of the unnamed-lines question and then prints anyway.
    m_form->grid().setCell(ItemGrid::AmountColumn, 2, u"3"_s);
    m_form->grid().setCell(ItemGrid::AmountColumn, 5, u"4"_s);

    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);

    // One note, no question on top of it; the receipt is stored and the (empty) preview shown.
    QCOMPARE(watcher.otherBoxes,
             QStringList{u"EmptyReceiptNote: 票据中没有填写了项目名称的行，预览中不会有页面："
                         "只有填写了项目名称的行才会打印。"_s});
    QVERIFY(reportShown);
    QCOMPARE(stored(m_form->databasePath(), u"select 小写金额 from fp"_s), u"7"_s);
}

void TestTForm1::designCallsTheDesigner()
{
    showForm();
    int designs = 0;
    m_form->setDesignReport([&] { ++designs; });
    // Design runs the callback set with setDesignReport once per click.
    QTest::mouseClick(m_form->ToolButton7, Qt::LeftButton);
    QCOMPARE(designs, 1);
    // Without a designer the command does nothing.
    m_form->setDesignReport({});
    QTest::mouseClick(m_form->ToolButton7, Qt::LeftButton);
    QCOMPARE(designs, 1);
}

void TestTForm1::commandErrorIsShownAndTheProgramCarriesOn()
{
    showForm();
    ErrorBoxWatcher watcher;
    // The callback throws the program's Error type when the report would be shown, after the
    // receipt is stored.
    m_form->setShowReport([] { throw Error(u"报表模板无法打开，请检查 printpf.fr3"_s); });

    // The exception leaves the button's clicked handler and reaches the application object.
    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);
    // The text as shown gains a final "." because it ends in a Latin character; compare the
    // message ending in "。" in printStopsOnAnAmountThatIsNoNumber, which gets none.
    QCOMPARE(watcher.texts, QStringList{u"报表模板无法打开，请检查 printpf.fr3."_s});
    QCOMPARE(watcher.captions,
             QStringList{ErrorBox::caption(QCoreApplication::applicationFilePath())});
    // The caption comes from the executable's path, here the test program's own name.
    QCOMPARE(watcher.captions.first(), u"tst_tform1"_s);

    // The window goes on working.
    m_form->Edit1->setText(u"1"_s);
    QTest::mouseClick(m_form->ToolButton10, Qt::LeftButton);
    QVERIFY(m_form->Edit1->text().isEmpty());
    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);
    // The callback still throws, so a second print shows a second error and nothing else.
    QCOMPARE(watcher.texts.size(), 2);
}

void TestTForm1::unusableDatabaseIsShownAndTheWindowStillOpens()
{
    const QString path = m_dir->path() + u"/printdb.mdb"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file with this name that is no database is already in the folder when the form starts.
        file.write("this is no database, and it must survive\n");
    }
    // The watcher is created before showForm, because the error appears while the window is being
    // shown.
    ErrorBoxWatcher watcher;
    showForm();
    QCOMPARE(watcher.texts.size(), 1);
    QVERIFY(m_form->isVisible());
    // The show still reset the entry.
    QCOMPARE(m_form->grid().cell(ItemGrid::ItemColumn, ItemGrid::CaptionRow), u"项目"_s);
    // A print shows the error again and leaves the file alone.
    QTest::mouseClick(m_form->ToolButton8, Qt::LeftButton);
    QCOMPARE(watcher.texts.size(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The form must neither overwrite nor replace the unreadable file, whether at start or at
    // print.
    QCOMPARE(file.readAll(), QByteArray("this is no database, and it must survive\n"));
}

void TestTForm1::vendorSite()
{
    showForm();
    // QDesktopServices sends http URLs to openUrl, called by name, so the click opens no browser;
    // only the http scheme is routed, so the URL must use it for the test to pass.
    QDesktopServices::setUrlHandler(u"http"_s, this, "openUrl");
    QTest::mouseClick(m_form->ToolButton12, Qt::LeftButton);
    // The handler is removed right after the click, so it never reaches later tests.
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QCOMPARE(m_openedUrls, QList<QUrl>{QUrl(QString::fromLatin1(TForm1::VendorUrl))});
}

int main(int argc, char *argv[])
{
    // The program's own Application class is used instead of QTEST_MAIN, so exceptions escaping a
    // click handler reach the same application object as in the program, as
    // commandErrorIsShownAndTheProgramCarriesOn expects.
    Application app(argc, argv);
    TestTForm1 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tform1.moc"

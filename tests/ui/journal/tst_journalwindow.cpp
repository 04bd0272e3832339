/*
 * Drives the journal window and its hookup to the main window end to end, with a real MainWindow
 * built in a fresh temporary directory for each test and MainWindowJournal attached to it. Most
 * tests seed the journal through fill() or receipt(), which write straight to the database, then
 * open the JournalWindow and set its filter fields, model, view and export calls, checking counts,
 * sums, orders and files. stored() reads single values back from the SQLite files on disk. The
 * order of setup matters: construct the window, attach the hook, set the preview callback, show.
 * Tests that rebuild the window repeat that order.
 */
#include "ui/batch/batchprintdialog.h"
#include "ui/journal/journallistmodel.h"
#include "ui/journal/journalwindow.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/itemgrid/itemgridview.h"

#include "core/capitals.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "journal/journal.h"
#include "journal/journalsettings.h"
#include "widgetnamed.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDateEdit>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSqlDatabase>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QGroupBox>
#include <QPushButton>

#include <memory>

namespace {

// Builds a one-line receipt whose total equals its price. The number is i padded to six digits, so
// i = 7 gives "000007". printedAt is a fixed instant plus i seconds, so a higher i always counts
// as printed later. That is why lists in the journal's own order start at 000250.
JournalRecord receipt(int i, const QString &customer, const QString &item, const QString &price, const QDate &date)
{
    JournalRecord record;
    record.id = QUuid::createUuid();
    record.header.invoiceDate = date;
    record.header.number = u"%1"_qs.arg(i, 6, 10, QChar(u'0'));
    record.header.customer = customer;
    record.header.address = customer + u"的地址"_qs;
    record.header.issuer = u"王五"_qs;
    record.lines.append({item, u"个"_qs, u"1"_qs, price, price});
    record.total = price;
    // Capitals are derived from the same price string, so a record built here agrees with its own
    // total.
    record.header.capitals = AmountToCapitals(price); // as the line rule wrote it when printed
    record.printedAt = QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC).addSecs(i);
    record.host = u"seat"_qs;
    record.user = u"clerk"_qs;
    return record;
}

// Opens its own connection, named "check", to the given SQLite file and returns the first column
// of the first row as text. It returns an empty string if the statement fails or yields no row.
QString stored(const QString &db, const QString &statement)
{
    QString value;
    {
        // The inner scope destroys the connection handle and the query before removeDatabase. Qt
        // warns if a connection is removed while still in use.
        QSqlDatabase connection = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"check"_qs);
        connection.setDatabaseName(db);
        connection.open();
        QSqlQuery query(connection);
        if (query.exec(statement) && query.next())
            value = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(u"check"_qs);
    return value;
}

// Types text as the keyboard (or an input method) would, Chinese characters included.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Answers the next message box with `button` once it shows; remembers its text.
void answerNextBox(QMessageBox::StandardButton button, QString *text)
{
    // With a zero-delay timer the lambda runs inside the event loop of the box that the caller's
    // next call opens. The caller must therefore arm this before that call. QTRY_VERIFY waits
    // until the box is the active modal widget.
    QTimer::singleShot(0, [button, text] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        *text = box->text();
        box->button(button)->click();
    });
}

} // namespace

class TestJournalWindow : public QObject
{
    Q_OBJECT

private:
    // A new directory for each test. It holds the template copy and the files the window creates
    // under its path, such as journal.db, so every test starts with an empty journal.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Must be set again whenever m_window is recreated. The old pointer dies with the old window.
    MainWindowJournal *m_journal = nullptr; // owned by m_window

    // Valid only between init() and cleanup(), or after a test has reattached the hook.
    MainWindowJournal &hook() { return *m_journal; }

    // 250 receipts: 200 in November for 张三 (墨盒, 10 each), 50 on 1 December for 李四 (纸, 99.5).
    void fill()
    {
        // Days come from 1 + i % 30, so i = 30, 60, … fall on 1 November and i = 1 on 2 November.
        // Sums: 200 × 10 = 2000 and 50 × 99.5 = 4975, 6975 in all.
        QList<JournalRecord> records;
        for (int i = 1; i <= 200; ++i)
            records << receipt(i, u"张三"_qs, u"墨盒"_qs, u"10"_qs, QDate(2026, 11, 1 + i % 30));
        for (int i = 201; i <= 250; ++i)
            records << receipt(i, u"李四"_qs, u"纸"_qs, u"99.5"_qs, QDate(2026, 12, 1));
        // Writes the records directly, without print(), so the receipt table the print command
        // uses stays empty.
        hook().journal().database().storeAll(records);
    }

    JournalWindow &window()
    {
        // Shows the journal window before returning it, so tests act on a visible window whose
        // model has loaded.
        hook().showWindow();
        return *hook().window();
    }

private Q_SLOTS:
    void init()
    {
        // QtTest calls init() before every test function, so each test gets its own directory,
        // window and journal.
        m_dir = std::make_unique<QTemporaryDir>();
        // The main window is given the directory with a trailing slash and finds the template
        // there under the name printpf.fr3.
        QFile::copy(QStringLiteral(PIAOJU_TEMPLATE), m_dir->filePath(u"printpf.fr3"_qs));
        m_window = std::make_unique<MainWindow>(m_dir->path() + u'/');
        m_journal = MainWindowJournal::attach(*m_window);
        // The preview stands in as printing at once: what print() stores is issued.
        m_window->setShowReport([this] { m_window->issueStoredReceipt(); });
        // Geometry, focus and key tests need a window that is actually shown, so setup waits for
        // it to be exposed.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window goes first because its files live in the directory, and destroying the
        // QTemporaryDir deletes the directory. The journal URL is reset so a URL set by one test
        // does not carry into the next.
        m_window.reset();
        m_dir.reset();
        JournalSettings::setUrl({});
    }

    // Checks that the journal button sits at or to the right of vendorButton. The other toolbar
    // buttons stay in order, and the entry box starts directly below the toolbar.
    void buttonComesAfterTheFourButtons()
    {
        QToolButton *button = hook().button();
        QCOMPARE(button->text(), u"票据记录"_qs);
        QVERIFY(button->geometry().left()
                >= widgetNamed<QToolButton>(*m_window, "vendorButton")->geometry().right());
        // The four keep their places.
        QVERIFY(widgetNamed<QToolButton>(*m_window, "designButton")->geometry().left()
                < widgetNamed<QToolButton>(*m_window, "printButton")->geometry().left());
        QVERIFY(widgetNamed<QToolButton>(*m_window, "clearButton")->geometry().right()
                < widgetNamed<QToolButton>(*m_window, "vendorButton")->geometry().left());
        QCOMPARE(widgetNamed<QGroupBox>(*m_window, "entryBox")->geometry().top(),
                 widgetNamed<QToolBar>(*m_window, "toolBar")->height());
    }

    // Expected sums follow from fill(). "one day" and "amount" (minimum 50) both match only 李四's
    // 50 receipts at 99.5, which gives 4975.00. "text" matches the 200 墨盒 receipts at 10 each.
    // "nothing" finds 0 because all 墨盒 receipts are in November.
    void filters_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("summary");
        QTest::newRow("all") << false << QDate() << QDate() << QString() << QString() << QString()
                             << u"共 250 张，合计 6975.00 元"_qs;
        QTest::newRow("one day") << true << QDate(2026, 12, 1) << QDate(2026, 12, 1) << QString() << QString()
                                 << QString() << u"共 50 张，合计 4975.00 元"_qs;
        QTest::newRow("text") << false << QDate() << QDate() << u"墨盒"_qs << QString() << QString()
                              << u"共 200 张，合计 2000.00 元"_qs;
        QTest::newRow("amount") << false << QDate() << QDate() << QString() << u"50"_qs << QString()
                                << u"共 50 张，合计 4975.00 元"_qs;
        QTest::newRow("nothing") << true << QDate(2026, 12, 1) << QDate(2026, 12, 31) << u"墨盒"_qs << QString()
                                 << QString() << u"共 0 张，合计 0.00 元"_qs;
    }
    void filters()
    {
        QFETCH(bool, byDate);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        fill();
        JournalWindow &w = window();
        // The check box decides whether the two dates filter at all. The date edits are only set
        // when it is on.
        w.dateCheck->setChecked(byDate);
        if (byDate) {
            w.fromEdit->setDate(from);
            w.toEdit->setDate(to);
        }
        QFETCH(QString, text);
        w.textEdit->setText(text);
        QFETCH(QString, min);
        QFETCH(QString, max);
        w.minEdit->setText(min);
        w.maxEdit->setText(max);
        // The list follows the controls once typing has settled.
        QFETCH(QString, summary);
        QTRY_COMPARE(w.summaryText(), summary);
        // The second space-separated field of the summary is the count: "共 250 张，…" gives 250. The
        // model holds at most one page, so the row count is capped at PageSize.
        const int count = summary.section(u' ', 1, 1).toInt();
        QCOMPARE(w.model().rowCount(), std::min(count, int(JournalListModel::PageSize)));
    }

    void scrollingFetchesPages()
    {
        fill();
        JournalWindow &w = window();
        JournalListModel &model = w.model();
        // The first page holds 100 rows, and more can be fetched.
        QCOMPARE(model.rowCount(), 100);
        QVERIFY(model.canFetchMore({}));
        // Newest print first.
        QCOMPARE(model.record(0).header.number, u"000250"_qs);
        // Scrolling to the end makes the view ask the model for more. QTRY allows for the fetch
        // arriving through the event loop.
        w.view()->scrollToBottom();
        QTRY_VERIFY(model.rowCount() > 100);
        while (model.canFetchMore({}))
            model.fetchMore({});
        // After every page is fetched, all 250 rows are listed, ending with the oldest print.
        QCOMPARE(model.rowCount(), 250);
        QCOMPARE(model.record(249).header.number, u"000001"_qs);
    }

    void exports()
    {
        fill();
        JournalWindow &w = window();
        w.textEdit->setText(u"李四"_qs);
        // refresh() applies the filter at once instead of waiting for typing to settle.
        w.refresh();
        const QString csv = m_dir->filePath(u"listed.csv"_qs);
        // exportCsv returns the number of records written, here 李四's 50.
        QCOMPARE(w.exportCsv(csv), 50);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with the UTF-8 byte order mark, then the header row.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF开票时间,"));
        // One CRLF ends the header and one ends each of the 50 rows, 51 in all.
        QCOMPARE(bytes.count("\r\n"), 51);

        w.textEdit->setText(u"张三"_qs);
        w.maxEdit->setText(u"1000"_qs);
        w.dateCheck->setChecked(true);
        w.fromEdit->setDate(QDate(2026, 11, 2));
        w.toEdit->setDate(QDate(2026, 11, 2));
        w.refresh();
        // 张三's receipts of 2 November: numbers 1, 31, 61, ... 181: seven receipts, a page each.
        const QString pdf = m_dir->filePath(u"listed.pdf"_qs);
        // The combined filter leaves seven receipts, with i % 30 == 1 for i = 1 … 181. exportPdf
        // returns the count of pages written.
        QCOMPARE(w.exportPdf(pdf), 7);
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        // Only the PDF signature is checked here. Page content is checked with pdftotext below.
        QVERIFY(pdfFile.read(5) == "%PDF-");
        // The receipt database still holds what the print command put there (nothing).
        QCOMPARE(stored(m_window->databasePath(), u"select count(*) from fp"_qs), u"0"_qs);

        // Each page prints its own receipt, in the list's order (newest first).
        QProcess pdftotext;
        // The "-" argument makes pdftotext write to standard output. Its pages are separated by
        // form feeds, which the split below relies on.
        pdftotext.start(u"pdftotext"_qs, {pdf, u"-"_qs});
        // If the tool cannot start, the rest of the test is skipped. The checks above have already
        // run.
        if (!pdftotext.waitForStarted())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(pdftotext.waitForFinished());
        const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
        for (int page = 0; page < 7; ++page) {
            // Page p should carry receipt 181 − 30p: page 0 is 000181 and page 6 is 000001, newest
            // print first.
            const QString number = u"%1"_qs.arg(181 - 30 * page, 6, 10, QChar(u'0'));
            // value() returns an empty string for a missing page, so short output fails the check
            // instead of going out of range.
            QVERIFY2(pages.value(page).contains(number), qPrintable(number + u": "_qs + pages.value(page)));
            QVERIFY2(pages.value(page).contains(u"墨盒"_qs), qPrintable(pages.value(page)));
        }
    }

    // The window's exports go through the same output check as the command line: never the
    // journal, the receipt database or the template they are made from.
    void exportsNeverReplaceWhatTheyComeFrom()
    {
        fill();
        JournalWindow &w = window();
        const QString journal = m_dir->filePath(u"journal.db"_qs);
        // The record count is read from the file on disk through a separate connection, not
        // through the window.
        const QString before = stored(journal, u"select count(*) from receipts"_qs);
        QCOMPARE(before, u"250"_qs);
        for (const QString &name : {u"journal.db"_qs, u"printdb.mdb"_qs, u"printpf.fr3"_qs}) {
            const QString path = m_dir->filePath(name);
            // Each of the three exports must throw Error for each protected name. The counts
            // compared after the loop show the files were left as they were.
            QVERIFY_THROWS_EXCEPTION(Error, w.exportCsv(path));
            QVERIFY_THROWS_EXCEPTION(Error, w.exportPdf(path));
            QVERIFY_THROWS_EXCEPTION(Error, w.exportXlsx(path));
        }
        QCOMPARE(stored(journal, u"select count(*) from receipts"_qs), before);
        QCOMPARE(stored(m_window->databasePath(), u"select count(*) from fp"_qs), u"0"_qs);
    }

    void printProposesTheNextNumberAndAsksBeforeADuplicate()
    {
        // Number, customer and one line are enough for print() to store and, through init's
        // callback, issue a receipt.
        widgetNamed<QLineEdit>(*m_window, "numberEdit")->setText(u"000041"_qs);
        widgetNamed<QLineEdit>(*m_window, "customerEdit")->setText(u"张三"_qs);
        m_window->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_qs);
        m_window->grid().setCell(ItemGrid::AmountColumn, 1, u"12"_qs);
        m_window->print();
        // The printed receipt keeps its number (printed again after a jam, it is the same
        // receipt); 清空 proposes the next one.
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), u"000041"_qs);
        QCOMPARE(hook().journal().database().summary({}).count, 1);
        // Printing the same number again while it is still in the form is counted as a reprint, so
        // the journal count stays at 1.
        m_window->print();
        QCOMPARE(hook().journal().database().summary({}).count, 1); // a reprint
        m_window->clearEntry();
        // clearEntry proposes the number after the last one issued and puts the focus on the
        // customer field.
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), u"000042"_qs);
        QCOMPARE(QApplication::focusWidget(), widgetNamed<QLineEdit>(*m_window, "customerEdit"));

        // Stored and previewed but not printed: nothing issued, the number stays free.
        m_window->setShowReport({});
        widgetNamed<QLineEdit>(*m_window, "customerEdit")->setText(u"王五"_qs);
        m_window->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_qs);
        m_window->grid().setCell(ItemGrid::AmountColumn, 1, u"3"_qs);
        m_window->print();
        QCOMPARE(hook().journal().database().summary({}).count, 1);
        m_window->clearEntry();
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), u"000042"_qs);
        // The issuing callback is put back so the duplicate-number case below reaches the journal.
        m_window->setShowReport([this] { m_window->issueStoredReceipt(); });
        m_window->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_qs);
        m_window->grid().setCell(ItemGrid::AmountColumn, 1, u"12"_qs);

        // Another receipt with the number already printed: the operator is asked; "no" prints
        // nothing, "yes" prints it.
        widgetNamed<QLineEdit>(*m_window, "numberEdit")->setText(u"000041"_qs);
        widgetNamed<QLineEdit>(*m_window, "customerEdit")->setText(u"李四"_qs);
        QString question;
        // Armed before print(), because print() opens the question box modally and only returns
        // once it has been answered.
        answerNextBox(QMessageBox::No, &question);
        m_window->print();
        QVERIFY2(question.contains(u"000041"_qs), qPrintable(question));
        // Nothing stored: the receipt stored last is still there.
        QCOMPARE(stored(m_window->databasePath(), u"select 顾客名称 from fp"_qs), u"王五"_qs);
        QCOMPARE(hook().journal().database().summary({}).count, 1);
        answerNextBox(QMessageBox::Yes, &question);
        m_window->print();
        // After "yes" the receipt table shows 李四, and the journal gains a second receipt with the
        // same number.
        QCOMPARE(stored(m_window->databasePath(), u"select 顾客名称 from fp"_qs), u"李四"_qs);
        QCOMPARE(hook().journal().database().summary({}).count, 2);
    }

    // With the shared journal's server away, 清空 proposes no number another seat may take: the
    // number field and the status line say so, the field's tip why and which number this seat
    // printed last. The receipt printed
    // meanwhile waits in the outbox.
    void clearWhileTheSharedJournalIsAway()
    {
        // The old window is destroyed before the URL is set, so the new window and its hook are
        // built against the unreachable server. cleanup() clears the URL again.
        m_window.reset();
        JournalSettings::setUrl(u"postgresql://piaoju@127.0.0.1:1/away"_qs); // nothing listens there
        m_window = std::make_unique<MainWindow>(m_dir->path() + u'/');
        m_journal = MainWindowJournal::attach(*m_window);
        m_window->setShowReport([this] { m_window->issueStoredReceipt(); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        widgetNamed<QLineEdit>(*m_window, "numberEdit")->setText(u"000041"_qs);
        widgetNamed<QLineEdit>(*m_window, "customerEdit")->setText(u"张三"_qs);
        m_window->grid().setCell(ItemGrid::ItemColumn, 1, u"纸张"_qs);
        m_window->grid().setCell(ItemGrid::AmountColumn, 1, u"12"_qs);
        // The print goes through without the server: the record waits in the outbox, counted by
        // pendingCount.
        m_window->print();
        QCOMPARE(hook().journal().pendingCount(), 1);

        m_window->clearEntry();
        auto *number = widgetNamed<QLineEdit>(*m_window, "numberEdit");
        // No number is proposed. The placeholder, the status text and the tooltip take its place.
        QCOMPARE(number->text(), QString());
        QVERIFY(!number->placeholderText().isEmpty());
        QVERIFY(!m_window->statusText().isEmpty());
        const QString notice = number->toolTip();
        QVERIFY2(notice.contains(u"没有填入下一个发票号码"_qs) && notice.contains(u"127.0.0.1"_qs)
                     && notice.contains(u"本机上一张是 000041"_qs),
                 qPrintable(notice));
        // The screenshot is only taken when PIAOJU_SCREENSHOT_DIR is set. Otherwise the test ends
        // with the checks above.
        if (const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QApplication::processEvents(); // the toolbar's layout takes the status line's new width
            QVERIFY(m_window->grab().save(dir + u"/clear-while-away.png"_qs));
        }
    }

    // An empty expected number means no openRequested signal at all. 999999 is absent because
    // fill() only stores numbers 1 to 250. "A000123" checks that digits glued to a letter are not
    // taken as a number.
    void scannedCodeOpensItsReceipt_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("number"); // empty: nothing opens
        QTest::newRow("the number") << u"000123"_qs << u"000123"_qs;
        QTest::newRow("a verification link") << u"https://fp.example.cn/verify?no=000123&total=10"_qs
                                             << u"000123"_qs;
        QTest::newRow("a text with the number") << u"票据号码 000207，金额 99.50 元"_qs << u"000207"_qs;
        QTest::newRow("no receipt of that number") << u"https://fp.example.cn/verify?no=999999"_qs << QString();
        QTest::newRow("digits inside a longer word") << u"A000123"_qs << QString();
    }
    // A keyboard-wedge scanner types the code's content and Enter into the search field: the
    // receipt opens into the entry form, ready to be printed again.
    void scannedCodeOpensItsReceipt()
    {
        QFETCH(QString, scanned);
        QFETCH(QString, number);
        fill();
        JournalWindow &w = window();
        // The spy records every openRequested emission and its arguments. Argument 1 is the
        // copy-as-new flag.
        QSignalSpy opened(&w, &JournalWindow::openRequested);
        w.textEdit->setFocus();
        typeText(w.textEdit, scanned);
        // Enter is what starts the lookup. Typing alone only filters the list.
        QTest::keyClick(w.textEdit, Qt::Key_Return);
        if (number.isEmpty()) {
            QCOMPARE(opened.count(), 0);
            return;
        }
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().at(1).toBool(), false); // printed again, not copied as new
        // The view's current row must also be the matched receipt.
        QCOMPARE(w.model().record(w.view()->currentIndex().row()).header.number, number);
    }

    void reprintIsKeptAsAReprint()
    {
        fill();
        JournalWindow &w = window();
        // Searching for the number narrows the list to exactly one receipt.
        w.textEdit->setText(u"000250"_qs);
        w.refresh();
        QCOMPARE(w.model().rowCount(), 1);
        w.view()->setCurrentIndex(w.model().index(0, 0));
        const JournalRecord original = w.model().record(0);
        // false opens the receipt as a reprint: number and lines come back unchanged, so the price
        // cell shows 99.5.
        hook().openReceipt(original, false);
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), u"000250"_qs);
        QCOMPARE(m_window->grid().cell(ItemGrid::PriceColumn, 1), u"99.5"_qs);
        m_window->print();
        // Printed again: no new receipt.
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), u"000250"_qs);
        JournalDatabase &journal = hook().journal().database();
        QCOMPARE(journal.summary({}).count, 250);
        // The stored receipt is looked up by its id without braces. Its reprintCount goes up
        // instead of a new record being added.
        QCOMPARE(journal.receipt(original.id.toString(QUuid::WithoutBraces))->reprintCount, 1);

        // Copied as new: today's date, no number; printing it makes a new receipt.
        hook().openReceipt(original, true);
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "numberEdit")->text(), QString());
        QCOMPARE(widgetNamed<QDateEdit>(*m_window, "dateEdit")->date(), QDate::currentDate());
        m_window->print();
        QCOMPARE(journal.summary({}).count, 251);
    }

    void completion()
    {
        Journal &journal = hook().journal();
        JournalRecord older = receipt(1, u"张三"_qs, u"墨盒"_qs, u"180"_qs, QDate(2026, 11, 1));
        JournalRecord newer = receipt(2, u"张三"_qs, u"墨盒"_qs, u"175"_qs, QDate(2026, 11, 2));
        // Only the newer record carries this address and the unit 盒, so the fill-ins below show
        // which record completion draws on.
        newer.header.address = u"新街口 8 号"_qs;
        newer.lines[0].unit = u"盒"_qs;
        journal.record(older);
        journal.record(newer);
        journal.record(receipt(3, u"张三丰"_qs, u"墨水"_qs, u"8"_qs, QDate(2026, 11, 3)));

        // Typing offers the customers; the text stays what was typed until one is picked.
        widgetNamed<QLineEdit>(*m_window, "customerEdit")->setFocus();
        typeText(widgetNamed<QLineEdit>(*m_window, "customerEdit"), u"张"_qs);
        QCompleter *customers = nullptr;
        // Keeps the last QCompleter found among the field's children. The test needs only that one
        // exists.
        for (QCompleter *completer :
             widgetNamed<QLineEdit>(*m_window, "customerEdit")->findChildren<QCompleter *>())
            customers = completer;
        QVERIFY(customers);
        QTRY_VERIFY(customers->popup()->isVisible());
        // Two rows: 张三, listed once although it has two receipts, and 张三丰.
        QCOMPARE(customers->popup()->model()->rowCount(), 2);
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "customerEdit")->text(), u"张"_qs);
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "addressEdit")->text(), QString());
        // The operator's own address is never replaced.
        widgetNamed<QLineEdit>(*m_window, "addressEdit")->setText(u"自己写的地址"_qs);
        // Emitting activated stands in for choosing the entry in the pop-up.
        Q_EMIT customers->activated(u"张三"_qs);
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "customerEdit")->text(), u"张三"_qs);
        // A pick does not overwrite an address the operator has typed. Once the field is cleared,
        // the same pick fills in the newer record's address.
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "addressEdit")->text(), u"自己写的地址"_qs);
        widgetNamed<QLineEdit>(*m_window, "addressEdit")->clear();
        Q_EMIT customers->activated(u"张三"_qs);
        QCOMPARE(widgetNamed<QLineEdit>(*m_window, "addressEdit")->text(), u"新街口 8 号"_qs);

        // 项目 in the grid: a pick fills 单位 and 单价 of that line.
        ItemGridView &view = m_window->gridView();
        view.setCurrentCell(ItemGrid::ItemColumn, 2);
        view.setFocus();
        // Typing a character into the focused grid view starts an in-place editor, which then has
        // the focus. The completer belongs to that editor.
        typeText(QApplication::focusWidget(), u"墨"_qs);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QCompleter *items = editor->findChild<QCompleter *>();
        QVERIFY(items);
        QTRY_VERIFY(items->popup()->isVisible());
        // Two items begin with 墨: 墨盒 and 墨水.
        QCOMPARE(items->popup()->model()->rowCount(), 2);
        QCOMPARE(m_window->grid().cell(ItemGrid::ItemColumn, 2), u"墨"_qs);
        QCOMPARE(m_window->grid().cell(ItemGrid::PriceColumn, 2), QString());
        Q_EMIT items->activated(u"墨盒"_qs);
        QCOMPARE(m_window->grid().cell(ItemGrid::ItemColumn, 2), u"墨盒"_qs);
        QCOMPARE(m_window->grid().cell(ItemGrid::UnitColumn, 2), u"盒"_qs);
        // Unit and price come from the newer 墨盒 record, 175 rather than 180.
        QCOMPARE(m_window->grid().cell(ItemGrid::PriceColumn, 2), u"175"_qs);
    }

    // With PIAOJU_SCREENSHOT_DIR set: the 票据记录 window and the completion in the entry form as
    // A column sorts the whole list, not only the page read so far: the first row is the first of
    // all 250 receipts, and scrolling on brings every other one once, in order.
    void sortingCoversTheWholeList_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Sort orders are stored as ints in the data table and cast back to Qt::SortOrder in the
        // test.
        const int up = Qt::AscendingOrder;
        const int down = Qt::DescendingOrder;
        // Equal keys keep the journal's order: the latest print first.
        QTest::newRow("number up") << int(JournalListModel::NumberColumn) << up << u"000001"_qs << u"000250"_qs;
        QTest::newRow("number down") << int(JournalListModel::NumberColumn) << down << u"000250"_qs << u"000001"_qs;
        // All 张三 totals are 10 and all 李四 totals are 99.5. Ties keep the latest print first, so
        // ascending starts at 000200 and ends at 000201.
        QTest::newRow("total up") << int(JournalListModel::TotalColumn) << up << u"000200"_qs << u"000201"_qs;
        QTest::newRow("total down") << int(JournalListModel::TotalColumn) << down << u"000250"_qs << u"000001"_qs;
        // The earliest date, 1 November, holds i = 30, 60, … 180, latest first, so 000180 leads.
        // All 1 December receipts come last, ending at 000201.
        QTest::newRow("date up") << int(JournalListModel::DateColumn) << up << u"000180"_qs << u"000201"_qs;
        QTest::newRow("customer up") << int(JournalListModel::CustomerColumn) << up << u"000200"_qs << u"000201"_qs;
        QTest::newRow("item down") << int(JournalListModel::ItemsColumn) << down << u"000250"_qs << u"000001"_qs;
        QTest::newRow("printed up") << int(JournalListModel::PrintedColumn) << up << u"000001"_qs << u"000250"_qs;
    }
    void sortingCoversTheWholeList()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, first);
        QFETCH(QString, last);
        fill();
        JournalWindow &w = window();
        JournalListModel &model = w.model();
        // Sorting through the view makes the model reload from the start, still one page long.
        w.view()->sortByColumn(column, Qt::SortOrder(order));
        QCOMPARE(model.rowCount(), int(JournalListModel::PageSize));
        QCOMPARE(model.record(0).header.number, first);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), 250);
        QCOMPARE(model.record(249).header.number, last);
        QSet<QString> numbers;
        for (int row = 0; row < model.rowCount(); ++row) {
            numbers.insert(model.record(row).header.number);
            if (row == 0)
                continue;
            // Each row's key is in order with the row before.
            const QVariant before = model.index(row - 1, column).data();
            const QVariant here = model.index(row, column).data();
            const bool numeric = column == JournalListModel::TotalColumn;
            // Totals are compared as numbers so that text such as "99.50" and "10.00" orders by
            // value. Other columns are compared as text.
            const auto compare = numeric ? QVariant::compare(before.toDouble(), here.toDouble())
                                         : QVariant::compare(before.toString(), here.toString());
            // Equal neighbours are allowed. Only a step against the chosen order fails.
            QVERIFY2(order == Qt::AscendingOrder ? compare != QPartialOrdering::Greater
                                                 : compare != QPartialOrdering::Less,
                     qPrintable(u"row %1: %2 then %3"_qs.arg(row).arg(before.toString(), here.toString())));
        }
        // 250 distinct numbers show that paging under a sort neither repeats nor skips a receipt.
        QCOMPARE(numbers.size(), 250);
        // A filter typed afterwards keeps the order.
        w.textEdit->setText(u"李四"_qs);
        w.refresh();
        QCOMPARE(model.rowCount(), 50);
        const QString firstOfLi = model.record(0).header.number;
        // Numbers are zero-padded to a fixed width, so text comparison matches numeric order here.
        QVERIFY(firstOfLi >= u"000201"_qs);
        // Back to the journal's own order.
        w.view()->sortByColumn(-1, Qt::AscendingOrder);
        QCOMPARE(model.record(0).header.number, u"000250"_qs);
    }

    // The window opens within the screen and at the size it was closed at.
    void windowKeepsItsSize()
    {
        JournalWindow &w = window();
        const QRect available = w.screen()->availableGeometry();
        // Within the screen, as far as the window's controls leave room (the offscreen test screen
        // is narrower than their row of filters).
        QVERIFY(w.height() <= available.height());
        // Width may exceed the screen only as far as the minimum size hint requires.
        QVERIFY(w.width() <= std::max(available.width(), w.minimumSizeHint().width()));
        // Keeps the width and sets the height to three quarters of the available height. With 768
        // pixels available, that gives 576.
        const QSize size = QSize(w.width(), available.height() * 3 / 4);
        w.resize(size);
        w.close();
        // The main window and the journal hook are destroyed and rebuilt as in init(), so the size
        // must outlive both.
        m_window.reset();
        m_window = std::make_unique<MainWindow>(m_dir->path() + u'/');
        m_journal = MainWindowJournal::attach(*m_window);
        m_window->setShowReport([this] { m_window->issueStoredReceipt(); });
        m_window->show();
        QCOMPARE(window().size(), size);
    }

    // PNG files, for the documentation.
    // 重印所选… in the program: receipts picked with Ctrl (here three of 李四's at 99.50) open the
    // batch dialog on what was picked, all of them reprints.
    void selectionOpensTheBatchDialog()
    {
        fill();
        JournalWindow &w = window();
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            // Clicks the centre of each row's first cell in viewport coordinates. The modifier
            // decides whether the click adds to the selection or replaces it.
            const QRect cell = w.view()->visualRect(w.model().index(row, 0));
            QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        // Rows 0, 1 and 3 are 000250, 000249 and 000247, all 李四 at 99.5: 3 × 99.5 = 298.50.
        click(0, Qt::NoModifier);
        click(1, Qt::ControlModifier);
        click(3, Qt::ControlModifier);
        QString summary;
        int step = -1;
        // Runs inside the dialog's own modal loop. It records the dialog's text and step, then
        // rejects it so click() returns.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<BatchPrintDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<BatchPrintDialog *>(QApplication::activeModalWidget());
            summary = dialog->summaryText();
            step = int(dialog->step());
            dialog->reject();
        });
        widgetNamed<QPushButton>(w, "reprintSelectionButton")->click();
        QCOMPARE(step, int(BatchPrintDialog::Step::Result));
        QVERIFY2(summary.contains(u"共 3 张票据（新开 0 张，重印 3 张），合计 298.50 元"_qs), qPrintable(summary));
    }

    // 作废 keeps the receipt listed with its state and reason and takes it out of the count and sum;
    // amounts show two decimals; columns sort; Esc closes.
    void voidSortAndClose()
    {
        fill();
        JournalWindow &w = window();
        w.textEdit->setText(u"李四"_qs);
        w.refresh();
        // 50 × 99.5 = 4975.00.
        QCOMPARE(w.summaryText(), u"共 50 张，合计 4975.00 元"_qs);
        // The list shows two decimals, so the stored "99.5" appears as "99.50".
        QCOMPARE(w.model().index(0, JournalListModel::TotalColumn).data().toString(), u"99.50"_qs);
        QVERIFY_THROWS_EXCEPTION(Error, w.voidCurrent(u"打错了"_qs)); // nothing selected
        w.view()->setCurrentIndex(w.model().index(0, 0));
        const QString number = w.model().record(0).header.number;
        QVERIFY_THROWS_EXCEPTION(Error, w.voidCurrent(u"  "_qs)); // a void says why
        w.voidCurrent(u"打错了单价"_qs);
        // The voided receipt drops out of count and sum: 4975.00 − 99.50 = 4875.50.
        QCOMPARE(w.summaryText(), u"共 49 张，合计 4875.50 元"_qs);
        QCOMPARE(w.model().rowCount(), 50); // still listed
        int row = -1;
        // Finds the voided receipt's row by number, keeping the last match.
        for (int i = 0; i < w.model().rowCount(); ++i)
            row = w.model().record(i).header.number == number ? i : row;
        QVERIFY(row >= 0);
        QCOMPARE(w.model().index(row, JournalListModel::StateColumn).data().toString(), u"已作废：打错了单价"_qs);
        QVERIFY_THROWS_EXCEPTION(Error, w.voidCurrent(u"again"_qs)); // void already

        // Sorting by number, both ways.
        w.view()->sortByColumn(JournalListModel::NumberColumn, Qt::AscendingOrder);
        QCOMPARE(w.model().record(0).header.number, u"000201"_qs);
        w.view()->sortByColumn(JournalListModel::NumberColumn, Qt::DescendingOrder);
        QCOMPARE(w.model().record(0).header.number, u"000250"_qs);

        QVERIFY(w.isVisible());
        w.activateWindow();
        // The window must be active for the Escape key to reach it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_Escape);
        QTRY_VERIFY(!w.isVisible());
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set PIAOJU_SCREENSHOT_DIR to write the screenshots");
        QList<JournalRecord> records;
        const QStringList customers{u"张三"_qs, u"张三丰商贸有限公司"_qs, u"李四文具店"_qs, u"王五"_qs};
        const QStringList items{u"墨盒"_qs, u"打印纸"_qs, u"订书机"_qs, u"墨水"_qs};
        const QStringList prices{u"175"_qs, u"25"_qs, u"30"_qs, u"8.5"_qs};
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= 40; ++i) {
            // Integer division spreads the 40 receipts over 14 days: i = 40 is today, i = 1 is 13
            // days back.
            const QDate date = today.addDays(-(40 - i) / 3);
            records << receipt(i, customers[i % 4], items[i % 4], prices[i % 4], date);
            // 9:00 local time plus i × 1111 seconds, kept in UTC. i = 40 gives 21:20:40 local.
            records.last().printedAt = QDateTime(date, QTime(9, 0)).addSecs(i * 1111).toUTC();
        }
        hook().journal().database().storeAll(records);

        JournalWindow &w = window();
        // 墨 matches the items 墨盒 (i % 4 == 0) and 墨水 (i % 4 == 3), 20 receipts.
        w.textEdit->setText(u"墨"_qs);
        w.refresh();
        w.view()->selectRow(1);
        QVERIFY(w.grab().save(dir + u"/journal-window.png"_qs));

        // The journal window is hidden so the completion pop-up shows over the main form alone.
        w.hide();
        widgetNamed<QLineEdit>(*m_window, "customerEdit")->setFocus();
        typeText(widgetNamed<QLineEdit>(*m_window, "customerEdit"), u"张"_qs);
        QCompleter *customersCompleter
            = widgetNamed<QLineEdit>(*m_window, "customerEdit")->findChild<QCompleter *>();
        QTRY_VERIFY(customersCompleter->popup()->isVisible());
        // The pop-up is a window of its own; paint it where it shows over the form.
        QImage image = m_window->grab().toImage();
        QPainter painter(&image);
        QWidget *popup = customersCompleter->popup();
        // The pop-up is drawn at the customer field's bottom-left corner, mapped into the main
        // window's coordinates.
        painter.drawPixmap(
            widgetNamed<QLineEdit>(*m_window, "customerEdit")
                ->mapTo(m_window.get(),
                        widgetNamed<QLineEdit>(*m_window, "customerEdit")->rect().bottomLeft()),
            popup->grab());
        painter.end();
        QVERIFY(image.save(dir + u"/completion.png"_qs));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, calling init() before
// and cleanup() after each one.
QTEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"

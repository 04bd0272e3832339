#include "ui/mainwindow/helpdialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/receiptreport.h"

#include "printqueue.h"
#include "widgetnamed.h"

#include "core/itemgrid.h"
#include "journal/journal.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/journal/journallistmodel.h"
#include "ui/journal/journalwindow.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/preview/previewwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

// A clerk's day with the real main window, from the keyboard only: a new customer, a known
// customer picked by completion, a reprint of the last receipt, a 作废, a receipt typed with
// full-width digits and one preview closed without printing. What the journal counts and sums is
// checked against what reached the printer (the cups-pdf queue "PDF"), and the keystrokes beyond
// the receipt's own characters are counted for the typical receipt.
class TestClerkWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fiveReceiptsFromTheKeyboard();

private:
    // A key that is no character of a value: counted.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The characters of a value, as the keyboard (or an input method) gives them: not counted.
    void type(const QString &text);
    // What the next modal window gets: the preview (print or close), the print dialog, the 作废
    // reason. Runs from a timer while the modal window's own loop runs.
    void expectPreview(bool print);
    void handleModal();
    QLineEdit *field(const char *name) const { return widgetNamed<QLineEdit>(*m_form, name); }
    QStringList jobsFor(const QString &number) const;
    // With PIAOJU_SCREENSHOT_DIR set (run under Xvfb at 1366 x 768), the window as it shows.
    void screenshot(QWidget *window, const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_form;
    QString m_prefix; // of this run's receipt numbers, which name the print jobs
    int m_keys = 0;
    bool m_previewDue = false;
    bool m_printDue = false;
    QString m_voidReason;
    QString m_closeDue; // the object name of the window to look at and close
    QString m_helpText;
    QTimer m_modalTimer;
};

void TestClerkWalk::initTestCase()
{
    if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QSettings settings(QStringLiteral("piaoju"), QStringLiteral("piaoju"));
    settings.clear();
    // The preview opens at a fixed zoom and the print dialog on the queue used last.
    settings.setValue(QStringLiteral("Preview/lastPrinter"), QStringLiteral("PDF"));
    m_prefix = QStringLiteral("W%1-").arg(QRandomGenerator::global()->bounded(10000, 99999));
    connect(&m_modalTimer, &QTimer::timeout, this, &TestClerkWalk::handleModal);
    m_modalTimer.start(20);
}

void TestClerkWalk::press(int key, Qt::KeyboardModifiers modifiers)
{
    ++m_keys;
    // Keys go where the keyboard sends them: an open pop-up (completion) first.
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void TestClerkWalk::type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
    }
}

void TestClerkWalk::expectPreview(bool print)
{
    m_previewDue = true;
    m_printDue = print;
}

void TestClerkWalk::handleModal()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto *preview = qobject_cast<PreviewWindow *>(modal)) {
        if (!m_previewDue || preview->preparedCount() == 0)
            return;
        m_previewDue = false;
        if (m_printDue)
            screenshot(preview, u"preview-1366x768"_s);
        // The preview prints with Ctrl+P (its dialog is answered below) or closes with Esc. Sent
        // once this handler has returned: the timer does not fire again while its slot runs, and
        // the print dialog's loop runs inside the key's handling.
        ++m_keys;
        const bool print = m_printDue;
        QTimer::singleShot(0, preview, [preview, print] {
            if (print)
                QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
            else
                QTest::keyClick(preview, Qt::Key_Escape);
        });
        return;
    }
    if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
        // The dialog starts on the queue; Enter confirms it.
        QTRY_COMPARE(dialog->printer()->printerName(), QStringLiteral("PDF"));
        ++m_keys;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
        return;
    }
    if (auto *input = qobject_cast<QInputDialog *>(modal)) {
        if (m_voidReason.isEmpty())
            return;
        auto *edit = input->findChild<QLineEdit *>();
        // The reason's characters, as typed (a real display may still hand the focus over).
        edit->setText(m_voidReason);
        m_voidReason.clear();
        ++m_keys;
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        return;
    }
    // 帮助 and 板面设计, opened by their keys: seen, then closed.
    if (modal->objectName() == u"helpDialog"_s || modal->objectName() == u"DesignerWindow"_s) {
        if (!m_closeDue.isEmpty() && modal->objectName() == m_closeDue && modal->isVisible()) {
            m_closeDue.clear();
            if (auto *help = qobject_cast<HelpDialog *>(modal)) {
                m_helpText = help->text();
            }
            QTimer::singleShot(0, modal, [this, modal] {
                screenshot(modal, modal->objectName() == u"helpDialog"_s ? u"help-1366x768"_s
                                                                          : u"designer-1366x768"_s);
                modal->close();
            });
        }
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + box->text()));
    }
}

void TestClerkWalk::screenshot(QWidget *window, const QString &name) const
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(200); // the last paint settled
    QVERIFY(window->grab().save(QDir(dir).filePath(name + u".png"_s)));
}

QStringList TestClerkWalk::jobsFor(const QString &number) const
{
    return QDir(PdfInk::cupsPdfOutFolder()).entryList({u"*"_s + number + u"*.pdf"_s}, QDir::Files);
}

void TestClerkWalk::fiveReceiptsFromTheKeyboard()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::copy(QStringLiteral(PIAOJU_TEMPLATE), m_dir->filePath(u"printpf.fr3"_s)));
    m_form = std::make_unique<MainWindow>(m_dir->path() + u'/');
    MainWindowJournal &formJournal = *MainWindowJournal::attach(*m_form);
    ReceiptReport::attach(*m_form);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    ItemGridView &grid = m_form->gridView();
    JournalDatabase &journal = formJournal.journal().database();
    const auto number = [this](int n) { return m_prefix + u"%1"_s.arg(n, 4, 10, QChar(u'0')); };
    // One line of the grid: each cell typed, Enter after it (the amount cell is passed by Enter
    // too); the last line ends in the price's cell neighbour.
    const auto line = [this](const QStringList &cells, bool last) {
        for (const QString &cell : cells) {
            type(cell);
            press(Qt::Key_Return);
        }
        if (!last)
            press(Qt::Key_Return); // past 金额, to the next line's 项目
    };
    const auto printReceipt = [this](bool print) {
        expectPreview(print);
        press(Qt::Key_P, Qt::ControlModifier); // 打印: stores, opens the preview
        QTRY_VERIFY(!m_previewDue);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // What a window manager does when a modal window closes (the offscreen platform has none).
        m_form->activateWindow();
        QTRY_VERIFY(m_form->isActiveWindow());
    };
    const auto clearForNext = [this, &grid] {
        press(Qt::Key_N, Qt::ControlModifier); // 清空
        QCOMPARE(QApplication::focusWidget(), field("customerEdit"));
        QCOMPARE(grid.currentRow(), int(ItemGrid::FirstItemRow));
        QCOMPARE(grid.currentColumn(), int(ItemGrid::ItemColumn));
    };

    // 1. A new customer: the day's first number typed in 发票号码.
    clearForNext();
    QCOMPARE(field("numberEdit")->text(), QString()); // nothing issued yet to count on from
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), field("numberEdit"));
    type(number(1));
    press(Qt::Key_Tab);
    type(u"华东文具商行"_s);
    press(Qt::Key_Return); // to 地址
    QCOMPARE(QApplication::focusWidget(), field("addressEdit"));
    type(u"南京路 100 号"_s);
    press(Qt::Key_Return); // to the grid
    line({u"墨盒"_s, u"只"_s, u"2"_s, u"89.5"_s}, false);
    line({u"打印纸"_s, u"包"_s, u"10"_s, u"25"_s}, true);
    printReceipt(true);
    QTRY_VERIFY(m_form->statusText().contains(u"已发送到打印机 PDF，1 页"_s));
    QCOMPARE(field("numberEdit")->text(), number(1)); // the printed receipt keeps its number

    // 2. The typical receipt: a known customer by completion, four lines. Counted.
    const int before = m_keys;
    clearForNext();
    QCOMPARE(field("numberEdit")->text(), number(2)); // proposed for the next receipt
    type(u"华东"_s);
    auto *completer = field("customerEdit")->completer() ? field("customerEdit")->completer()
                                                          : field("customerEdit")->findChild<QCompleter *>();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Return); // picks 华东文具商行, 地址 filled
    QTRY_COMPARE(field("addressEdit")->text(), u"南京路 100 号"_s);
    if (QApplication::focusWidget() == field("customerEdit"))
        press(Qt::Key_Return); // on to the grid (地址 is filled)
    line({u"墨盒"_s, u"只"_s, u"1"_s, u"89.5"_s}, false);
    line({u"订书机"_s, u"台"_s, u"1"_s, u"30"_s}, false);
    line({u"文件夹"_s, u"个"_s, u"5"_s, u"3.2"_s}, false);
    line({u"打印纸"_s, u"包"_s, u"4"_s, u"25"_s}, true);
    screenshot(m_form.get(), u"main-window-1366x768"_s);
    printReceipt(true);
    const int typical = m_keys - before;
    qInfo("keystrokes beyond the values for the typical receipt (known customer, four lines): %d", typical);
    // One move per field or cell filled (17), three to print, one to start: 21; the completion
    // pick takes two, and Enter passes each line's computed 金额 (three times).
    QVERIFY2(typical <= 26, qPrintable(QString::number(typical)));
    const double secondTotal = 89.5 + 30 + 16 + 100;
    QCOMPARE(m_form->grid().cell(ItemGrid::AmountColumn, ItemGrid::FooterRow).toDouble(), secondTotal);

    // 3. The last receipt printed again from 票据记录: Enter on the newest opens it, then print.
    press(Qt::Key_J, Qt::ControlModifier);
    JournalWindow *window = formJournal.window();
    QVERIFY(window);
    QTRY_VERIFY(window->isActiveWindow());
    QCOMPARE(window->model().record(window->view()->currentIndex().row()).header.number, number(2));
    press(Qt::Key_Return);
    QTRY_VERIFY(m_form->isActiveWindow());
    QCOMPARE(field("numberEdit")->text(), number(2));
    printReceipt(true);

    // 4. 作废: the first receipt voided in 票据记录 (Delete, the reason, Enter), then Esc.
    press(Qt::Key_J, Qt::ControlModifier);
    QTRY_VERIFY(window->isActiveWindow());
    int row = -1;
    for (int i = 0; i < window->model().rowCount(); ++i)
        row = window->model().record(i).header.number == number(1) ? i : row;
    QVERIFY(row >= 0);
    while (window->view()->currentIndex().row() < row)
        press(Qt::Key_Down);
    m_voidReason = u"单价开错"_s;
    press(Qt::Key_Delete);
    QTRY_VERIFY(m_voidReason.isEmpty());
    QTRY_VERIFY(window->summaryText().startsWith(u"共 1 张"_s));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    window->activateWindow(); // as a window manager does when the reason's dialog closes
    QTRY_VERIFY(window->isActiveWindow());
    screenshot(window, u"journal-window-1366x768"_s);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
    m_form->activateWindow();
    QTRY_VERIFY(m_form->isActiveWindow());

    // 5. Full-width digits and 。 as an input method types them: counted as what they show.
    clearForNext();
    QCOMPARE(field("numberEdit")->text(), number(3));
    type(u"李四"_s);
    press(Qt::Key_Return);
    type(u"北京路 1 号"_s);
    press(Qt::Key_Return);
    line({u"复印纸"_s, u"包"_s, u"２"_s, u"３。５"_s}, true);
    QCOMPARE(m_form->grid().cell(ItemGrid::QuantityColumn, 1), u"2"_s);
    QCOMPARE(m_form->grid().cell(ItemGrid::PriceColumn, 1), u"3.5"_s);
    QCOMPARE(m_form->grid().cell(ItemGrid::AmountColumn, 1), u"7"_s);
    printReceipt(true);

    // 6. A preview closed without printing: nothing issued, nothing sent.
    clearForNext();
    QCOMPARE(field("numberEdit")->text(), number(4));
    type(u"王五"_s);
    press(Qt::Key_Return);
    type(u"中山路 8 号"_s);
    press(Qt::Key_Return);
    line({u"笔"_s, u"支"_s, u"3"_s, u"2"_s}, true);
    printReceipt(false);

    // The journal against the queue: every receipt that reached it is journaled (the void one
    // too, with its state), the reprint is no new receipt, nothing unprinted is there; the count
    // and sum are those of the printed receipts that are not void.
    QTRY_COMPARE_WITH_TIMEOUT(jobsFor(number(1)).size(), 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(jobsFor(number(2)).size(), 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(jobsFor(number(3)).size(), 1, 60000);
    QTest::qWait(2000); // a job for the unprinted receipt would have arrived by now
    QCOMPARE(jobsFor(number(4)).size(), 0);
    const QList<JournalRecord> listed = journal.search({}, 100);
    QStringList numbers;
    for (const JournalRecord &record : listed)
        numbers << record.header.number + (record.isVoid() ? u" void"_s : QString());
    QCOMPARE(numbers, (QStringList{number(3), number(2), number(1) + u" void"_s}));
    QCOMPARE(listed.at(1).reprintCount, 1);
    const JournalSummary summary = journal.summary({});
    QCOMPARE(summary.count, 2);
    QCOMPARE(summary.sum, secondTotal + 7.0);

    // 帮助 (F1) names the keys and where the files live; 板面设计 (F8) opens on the template.
    m_closeDue = u"helpDialog"_s;
    press(Qt::Key_F1);
    QTRY_VERIFY(m_closeDue.isEmpty());
    for (const QString &named : {u"Ctrl+P"_s, u"Ctrl+N"_s, u"F8"_s, u"Ctrl+J"_s, u"printdb.mdb"_s, u"printpf.fr3"_s,
                                 u"journal.db"_s, u"piaoju.conf"_s, u"0.1.0"_s})
        QVERIFY2(m_helpText.contains(named), qPrintable(named + u" missing in: "_s + m_helpText));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_form->activateWindow();
    QTRY_VERIFY(m_form->isActiveWindow());
    m_closeDue = u"DesignerWindow"_s;
    press(Qt::Key_F8);
    QTRY_VERIFY(m_closeDue.isEmpty());
}

QTEST_MAIN(TestClerkWalk)
#include "tst_clerkwalk.moc"

// The error box's caption and text rules, and commands that fail: the box shows why, the rest
// of the command does not run, and the event loop goes on.

#include "ui/common/errorbox.h"

#include "core/error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// QTest runs each private slot as one test, and feeds the rows built by a slot ending in _data to
// the slot of the same name without that suffix, one run per row.
class TestErrorBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caption_data();
    void caption();
    void text_data();
    void text();
    void run_data();
    void run();
    void commandStartedBySignals();
    void commandThatClosesItsWindow();
};

namespace {

// Closes every error box as soon as it opens and keeps what it showed.
class BoxWatcher : public QObject
{
public:
    // The timer only fires while an event loop runs, such as a modal box's own loop, so the
    // watcher must exist before the command whose box it should catch; it checks every 5 ms.
    BoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxWatcher::poll);
        m_timer.start(5);
    }
    // What one error box showed, copied at the moment the watcher closed it.
    struct Shown
    {
        QString caption;
        QString text;
        // A QPointer turns null once its widget is deleted, so this tells apart a box shown over a
        // window that has since gone from one shown with no parent only through a null check,
        // never through a dangling pointer.
        QPointer<QWidget> parent;
    };
    // One entry per caught box, in the order they opened.
    QList<Shown> shown;

private:
    // Only a visible modal QMessageBox whose object name is "ErrorBox" is recorded and closed; any
    // other modal dialog is left open.
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->objectName() != u"ErrorBox")
            return;
        // A failing QVERIFY here marks the current test failed and returns from poll before the
        // box is recorded or closed.
        QVERIFY(box->icon() == QMessageBox::Critical);
        shown.append({box->windowTitle(), box->text(), box->parentWidget()});
        // done ends the box's modal loop, so the code that opened it carries on and the box counts
        // as answered with Ok.
        box->done(QMessageBox::Ok);
    }
    // A member, so it stops with the watcher when the test function that made it returns.
    QTimer m_timer;
};

} // namespace

// Rows trace the caption rule: take the file name only, cut it at its first full stop, keep the
// first character as it is and lower-case the rest; "PIAOJU.exe" gives "PIAOJU", then "Piaoju".
void TestErrorBox::caption_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/opt/piaoju/piaoju"_s << u"piaoju"_s;
    QTest::newRow("upper case with suffix") << u"/opt/x/PIAOJU.exe"_s << u"Piaoju"_s;
    QTest::newRow("first letter as is") << u"/opt/x/pIAOJU"_s << u"piaoju"_s;
    QTest::newRow("capital kept") << u"/opt/x/PiaoJu"_s << u"Piaoju"_s;
    QTest::newRow("cut at the first full stop") << u"/usr/bin/Piaoju2.bin.old"_s << u"Piaoju2"_s;
    QTest::newRow("windows path") << u"C:/Program Files/Piao/Piaoju.exe"_s << u"Piaoju"_s;
    // The full stop in the folder name "app.d" is not looked at, since only the part after the
    // last slash is used.
    QTest::newRow("dot in a folder only") << u"/opt/app.d/Tool"_s << u"Tool"_s;
    QTest::newRow("chinese name") << u"/opt/票据Print.exe"_s << u"票据print"_s;
    // The name ".hidden" has nothing before its first full stop, so the caption is empty.
    QTest::newRow("nothing before the dot") << u"/opt/.hidden"_s << QString();
}

void TestErrorBox::caption()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ErrorBox::caption(path), expected);
}

// Rows trace the text rule: a full stop is added when the last character's code is above that of
// ".", unless the text already ends in a full stop, Latin or ideographic, followed only by closing
// quotes or brackets.
void TestErrorBox::text_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letter") << u"Table fp not found"_s << u"Table fp not found."_s;
    QTest::newRow("full stop already") << u"Done."_s << u"Done."_s;
    // Characters whose code is at or below that of "." get nothing.
    QTest::newRow("exclamation") << u"Stop!"_s << u"Stop!"_s;
    QTest::newRow("closing parenthesis") << u"(x)"_s << u"(x)"_s;
    QTest::newRow("minus") << u"a -"_s << u"a -"_s;
    // Ends in the letter "s", which is above ".", so it gets the full stop.
    QTest::newRow("quote") << u"'3x' is"_s << u"'3x' is."_s;
    // Ends in "'", which is below ".", so nothing is added even though the sentence reads as
    // unfinished.
    QTest::newRow("last quote") << u"value '3x'"_s << u"value '3x'"_s;
    // "/" comes just after "." in code order, so it counts as above and gets a full stop.
    QTest::newRow("slash is above") << u"a/"_s << u"a/."_s;
    QTest::newRow("digit") << u"code 1"_s << u"code 1."_s;
    // Any Chinese character is above ".", the ideographic full stop included.
    QTest::newRow("chinese") << u"数据库无法打开"_s << u"数据库无法打开."_s;
    // A sentence that already ends gets no second full stop, whichever script ends it.
    QTest::newRow("ideographic full stop") << u"请重试。"_s << u"请重试。"_s;
    QTest::newRow("full stop in brackets")
        << u"无法打开（请检查文件。）"_s << u"无法打开（请检查文件。）"_s;
    QTest::newRow("full stop in quotes and brackets") << u"见“说明。”）"_s << u"见“说明。”）"_s;
    QTest::newRow("latin full stop in bracket") << u"bad (see log.)"_s << u"bad (see log.)"_s;
    // The closing fullwidth bracket holds no full stop directly inside it, so the text still gets
    // one.
    QTest::newRow("bracket without full stop")
        << u"无法打开（printdb.mdb）"_s << u"无法打开（printdb.mdb）."_s;
    // The ideographic full stop is inside the text, not at its end, so it does not count.
    QTest::newRow("full stop then text") << u"错误。详见日志"_s << u"错误。详见日志."_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestErrorBox::text()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(ErrorBox::text(message), expected);
}

// Each row's command body either throws or returns; the expected text is what the box must show,
// with its added full stop.
void TestErrorBox::run_data()
{
    QTest::addColumn<std::function<void()>>("failure");
    QTest::addColumn<QString>("shown"); // empty: no box
    QTest::newRow("Error") << std::function<void()>([] { throw Error(u"模板无法打开"_s); })
                           << u"模板无法打开."_s;
    QTest::newRow("NumberFormatError")
        << std::function<void()>([] { throw NumberFormatError(u"3x"_s, u"第 2 行的数量“3x”不是数字"_s); })
        << u"第 2 行的数量“3x”不是数字."_s;
    QTest::newRow("std::exception")
        << std::function<void()>([] { throw std::runtime_error("disk full"); }) << u"disk full."_s;
    // A command that returns normally shows no box and counts as run.
    QTest::newRow("no failure") << std::function<void()>([] {}) << QString();
}

// run returns true only when the command finished; a thrown exception is caught, shown in a box
// over the window, and turned into false.
void TestErrorBox::run()
{
    QFETCH(std::function<void()>, failure);
    QFETCH(QString, shown);
    QWidget window;
    BoxWatcher watcher;
    bool finished = false;
    const bool ran = ErrorBox::run(&window, [&] {
        failure();
        finished = true;
    });
    // Both checks depend on the same column: an empty expected text means the command must finish
    // and report success.
    QCOMPARE(ran, shown.isEmpty());
    QCOMPARE(finished, shown.isEmpty()); // a failure stops the rest of the command
    if (shown.isEmpty()) {
        QVERIFY(watcher.shown.isEmpty());
        return;
    }
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.shown.first().text, shown);
    // The caption comes from the running program's own path through the same rule; a binary named
    // tst_errorbox keeps its lower-case "t" and gives "tst_errorbox".
    QCOMPARE(watcher.shown.first().caption, ErrorBox::caption(QCoreApplication::applicationFilePath()));
    QCOMPARE(watcher.shown.first().parent.data(), &window);
}

// ErrorBox::command wraps a callable into a slot, so an exception thrown while a signal is handled
// ends up in a box instead of leaving the slot.
void TestErrorBox::commandStartedBySignals()
{
    QWidget window;
    auto *button = new QPushButton(&window);
    auto *spin = new QSpinBox(&window);
    // The range takes in 7, so setValue(7) changes the value and emits valueChanged(7).
    spin->setRange(0, 10);
    BoxWatcher watcher;
    int started = 0;
    // clicked(bool) starts a command that takes nothing; valueChanged(int) hands its value on.
    QObject::connect(button, &QPushButton::clicked, &window, ErrorBox::command(&window, [&] {
        ++started;
        throw Error(u"打印机没有响应"_s);
    }));
    QObject::connect(spin, &QSpinBox::valueChanged, &window,
                     ErrorBox::command(&window, [&](int value) {
                         ++started;
                         throw Error(u"第 %1 页不存在"_s.arg(value));
                     }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The counts are checked with no wait, so each box must have opened and closed before the
    // click and setValue return.
    QTest::mouseClick(button, Qt::LeftButton);
    spin->setValue(7);
    QCOMPARE(started, 2);
    QCOMPARE(watcher.shown.size(), 2);
    QCOMPARE(watcher.shown.at(0).text, u"打印机没有响应."_s);
    QCOMPARE(watcher.shown.at(1).text, u"第 7 页不存在."_s);

    // The event loop goes on: a timer still fires, the button still works.
    bool ticked = false;
    QTimer::singleShot(0, &window, [&ticked] { ticked = true; });
    // QTRY_VERIFY keeps running the event loop until ticked is set or its timeout passes.
    QTRY_VERIFY(ticked);
    // A third click after two failures still starts the command and shows a third box.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(started, 3);
    QCOMPARE(watcher.shown.size(), 3);
}

// The window is made with new because the command itself deletes it before throwing; run must
// still show the error.
void TestErrorBox::commandThatClosesItsWindow()
{
    auto *window = new QWidget;
    BoxWatcher watcher;
    // The lambda holds a copy of the pointer, which is left dangling once the window is deleted.
    const bool ran = ErrorBox::run(window, [window] {
        delete window;
        throw Error(u"保存失败"_s);
    });
    QVERIFY(!ran);
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.shown.first().text, u"保存失败."_s);
    QVERIFY(watcher.shown.first().parent.isNull()); // shown on its own, not over the gone window
}

// QTEST_MAIN makes the application object and runs every slot; the moc include supplies the
// meta-object code for this file's Q_OBJECT class.
QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"

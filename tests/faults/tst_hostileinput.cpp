// Hostile input through every entry: huge, quoted, SQL-like, control, non-BMP and right-to-left
// texts typed into the main window's fields and grid and printed through the real report; every
// kind of number text through the line rule; hostile JSON and arguments to piaoju-cli. Texts are
// stored exactly as typed, nothing crashes, and a number is either refused clearly or gives the
// right capitals.

#include "faulthelpers.h"

#include "core/itemgrid.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/templatefile.h"
#include "ui/application.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/preview/previewwindow.h"
#include "ui/mainwindow/receiptreport.h"
#include "ui/mainwindow/mainwindow.h"

#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Faults;
using namespace Qt::StringLiterals;

namespace {

// Repeats a mixed piece of Chinese, Latin letters, digits, punctuation and both quote kinds until
// it passes 100 * 1024 UTF-16 units. It then cuts to exactly 102400. The piece holds only BMP
// characters, so the cut never splits a surrogate pair, and SQLite's length() of the stored text
// is also 102400.
QString hugeText()
{
    QString text;
    const QString piece = u"票据打印测试abc123,.;'\"-"_s;
    while (text.size() < 100 * 1024)
        text += piece;
    return text.left(100 * 1024);
}

QString cli()
{
    // The path is glued together at compile time by string-literal concatenation, so
    // PIAOJU_BIN_DIR has to expand to a string literal.
    return QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli");
}

// The defaults (exit code -1, crashed true) are what runCli returns when the tool never starts or
// runs past its time. Such a run fails every later check on crashed or on the exit code.
struct Run
{
    int exitCode = -1;
    bool crashed = true;
    QString err;
};

// Feeds `input` to the tool's standard input and waits up to 120 s, which leaves room for the 20
// MiB JSON case. On a timeout it kills the process and waits for it to be reaped before returning
// the default Run. Only standard error is kept; standard output is dropped.
Run runCli(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(cli(), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closing the write channel gives the tool end of input once the pending bytes are written; a
    // tool reading stdin to its end would otherwise hang until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Run run;
    // A nonzero exit code still counts as a normal exit, which is how the tool refuses input; only
    // an abnormal end, such as a signal, counts as a crash.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void headerAndGridTexts_data();
    void headerAndGridTexts();
    void typedIntoTheFields();
    void numberTexts_data();
    void numberTexts();
    void typedAmounts_data();
    void typedAmounts();
    void cliStore_data();
    void cliStore();
    void cliRender_data();
    void cliRender();
    void cliCapitals();
    void svgPictureReadsNoOtherFile();

private:
    QString appDir() const { return m_dir->path() + u'/'; }
    QString databasePath() const { return appDir() + u"printdb.mdb"_s; }

    // Qt Test calls init and cleanup around every data row, so each row gets a fresh, empty
    // application folder and database.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHostileInput::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHostileInput::cleanup()
{
    m_dir.reset();
}

// Each row's text goes into every header field and into both text cells of the first grid row.
void TestHostileInput::headerAndGridTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("100 KB") << hugeText();
    QTest::newRow("quotes") << u"O'Neil \"引号\" '' ''' \\' `x`"_s;
    QTest::newRow("sql") << u"'); delete from fp; drop table xm; --"_s;
    QTest::newRow("sql or") << u"' or '1'='1"_s;
    // Tab, CR and LF, then SOH, ESC followed by "[31m" (a terminal colour sequence), DEL, NEL
    // (U+0085) and the line separator U+2028.
    QTest::newRow("control characters")
        << u"a\tb\rc\nd"_s + QChar(0x01) + QChar(0x1b) + u"[31m"_s + QChar(0x7f) + QChar(0x85)
               + QChar(0x2028) + u"e"_s;
    // Emoji joined by zero-width joiners and CJK characters outside the BMP, so the text carries
    // surrogate pairs.
    QTest::newRow("emoji and non-BMP") << u"🧾💴👨‍👩‍👧 𠀀𪚥 \U0001F600"_s;
    // U+202E (right-to-left override) and U+202C (pop directional formatting) wrap Latin letters,
    // and the text ends in Arabic-Indic digits.
    QTest::newRow("right to left") << u"مرحبا بالعالم שלום עולם "_s + QChar(0x202E) + u"abc"_s
                                             + QChar(0x202C) + u" ١٢٣"_s;
    // printf, QString::arg and brace placeholders plus a bracketed dataset-field expression; the
    // check that the printed items contain the text verbatim shows none of them was expanded.
    QTest::newRow("format strings") << u"%s%n%x %1 %2 {0} ${x} [frxDBDataset1.\"项目\"]"_s;
}

void TestHostileInput::headerAndGridTexts()
{
    QFETCH(QString, text);
    report::Report receipt = report::defaultReceiptTemplate();
    // The shipped receipt template is written into the application folder before the window is
    // built on that folder.
    report::saveTemplate(receipt, appDir() + u"printpf.fr3"_s);
    MainWindow form(appDir());
    MainWindowJournal::attach(form);
    ReceiptReport::attach(form);
    form.show();

    QList<QImage> pages;
    QStringList printed;
    bool prepared = false;
    // The answerer's timer fires every 10 ms while the preview is open. `prepared` makes only the
    // first tick with prepared pages collect texts and images, so pages are not gathered twice. A
    // preview with nothing prepared yet is left for a later tick.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *preview = qobject_cast<PreviewWindow *>(modal);
        if (!preview || preview->preparedCount() == 0 || prepared)
            return;
        prepared = true;
        // Every item's text from every page goes into `printed`, and each page is painted into its
        // own 600x850 white image.
        for (const report::PreparedPage &page : preview->preparedReport().pages) {
            for (const report::PreparedItem &item : page.items)
                printed << item.text;
            QImage image(600, 850, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Scales page units to the image, e.g. a page 200 wide gives a factor of 3 across.
            painter.scale(600 / page.size.width(), 850 / page.size.height());
            report::PagePainter::paintPage(page, painter);
            pages << image;
        }
        // Rejecting the preview ends its modal loop, so the print click returns.
        preview->reject();
    });

    // The category is an editable combo box, so the text goes in as its edit text.
    widgetNamed<QComboBox>(form, "categoryBox")->setEditText(text);
    for (QLineEdit *edit :
         {widgetNamed<QLineEdit>(form, "numberEdit"), widgetNamed<QLineEdit>(form, "customerEdit"),
          widgetNamed<QLineEdit>(form, "addressEdit"), widgetNamed<QLineEdit>(form, "issuerEdit"),
          widgetNamed<QLineEdit>(form, "payeeEdit"), widgetNamed<QLineEdit>(form, "remarkEdit")})
        edit->setText(text);
    ItemGridView &view = form.gridView();
    // Row 1 gets quantity 2 and price 3.5, so the amount is 7. The checks below expect "7" in both
    // tables and the capitals text for seven.
    form.grid().setCell(ItemGrid::ItemColumn, 1, text);
    form.grid().setCell(ItemGrid::UnitColumn, 1, text);
    form.grid().setCell(ItemGrid::QuantityColumn, 1, u"2"_s);
    form.grid().setCell(ItemGrid::PriceColumn, 1, u"3.5"_s);
    view.setCurrentCell(ItemGrid::PriceColumn, 1);
    // The click returns only after every modal window it opened has closed. The answerer closes
    // them from the nested event loop.
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);

    // An empty list means no error box appeared during the print.
    QCOMPARE(answerer.texts, QStringList());
    QVERIFY(prepared);
    QVERIFY(!pages.isEmpty());
    const QStringList header = rows(databasePath(),
                                    u"select 行业分类, 发票号码, 顾客名称, 地址, 开票人, 收款人, 备注, "
                                    u"大写金额, 小写金额 from fp"_s);
    const QString t = text;
    QCOMPARE(header.size(), 1);
    // All seven header texts must come back identical to the input, with control characters,
    // quotes and 100 KB kept untouched.
    QCOMPARE(header.first(), QStringList({t, t, t, t, t, t, t, u"柒圆整"_s, u"7"_s}).join(u'|'));
    // Quantity and price come back as the typed texts "2" and "3.5", and the amount as "7".
    QCOMPARE(rows(databasePath(), u"select 项目, 单位, 数量, 单价, 金额 from xm"_s),
             QStringList{QStringList({t, t, u"2"_s, u"3.5"_s, u"7"_s}).join(u'|')});
    // The report prints the texts as stored, not as expressions.
    QVERIFY(printed.contains(text));
    // The window still works.
    QTest::mouseClick(widgetNamed<QToolButton>(form, "clearButton"), Qt::LeftButton);
    QVERIFY(widgetNamed<QLineEdit>(form, "customerEdit")->text().isEmpty());
}

void TestHostileInput::typedIntoTheFields()
{
    MainWindow form(appDir());
    MainWindowJournal::attach(form);
    form.show();
    // Key clicks and the input-method event only reach the edits once the window is active and can
    // hold focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ModalAnswerer answerer;
    bool reported = false;
    // The report step is replaced by a flag, so no preview opens and `reported` tells whether the
    // print got that far.
    form.setShowReport([&] { reported = true; });
    const QString text = u"O'Neil'); --🧾שלום"_s;
    widgetNamed<QLineEdit>(form, "customerEdit")->setFocus();
    // Keys for the Latin part, an input method's commit for the rest, as on a real desktop.
    QTest::keyClicks(widgetNamed<QLineEdit>(form, "customerEdit"), u"O'Neil'); --"_s);
    // An input-method commit carries the emoji and Hebrew that key clicks cannot type. Sent after
    // the Latin keys, it lands at the cursor, so the field holds `text` as a whole.
    QInputMethodEvent commit;
    commit.setCommitString(u"🧾שלום"_s);
    QApplication::sendEvent(widgetNamed<QLineEdit>(form, "customerEdit"), &commit);
    // A pasted text longer than a line edit's usual limit arrives whole.
    const QString huge = hugeText();
    widgetNamed<QLineEdit>(form, "addressEdit")->setFocus();
    widgetNamed<QLineEdit>(form, "addressEdit")->clear();
    // QLineEdit::insert obeys maxLength, whose default is 32767, so storing all 102400 characters
    // needs a larger limit on this field.
    widgetNamed<QLineEdit>(form, "addressEdit")->insert(huge);

    // In the grid: type into the item cell's editor.
    ItemGridView &view = form.gridView();
    view.setCurrentCell(ItemGrid::ItemColumn, 1);
    view.setFocus();
    // F2 opens the item cell's editor, which then holds focus; the check below requires that
    // editor to be a QLineEdit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selecting all first makes the insert replace whatever the cell held.
    editor->selectAll();
    editor->insert(huge);
    // Print is pressed while the cell editor is still open; the stored item must still be the
    // editor's text.
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);
    QCOMPARE(answerer.texts, QStringList());
    QVERIFY(reported);
    QCOMPARE(rows(databasePath(), u"select 顾客名称 from fp"_s), QStringList{text});
    // SQLite's length() counts characters, and the huge text holds no surrogate pairs, so the
    // count matches the QString size of 102400.
    QCOMPARE(rows(databasePath(), u"select length(地址) from fp"_s), QStringList{u"102400"_s});
    QCOMPARE(rows(databasePath(), u"select 地址 from fp"_s), QStringList{huge});
    QCOMPARE(rows(databasePath(), u"select 项目 from xm"_s), QStringList{huge});
}

void TestHostileInput::numberTexts_data()
{
    // quantity, unit price, and what the print must do: the capitals text it stores, or "error"
    // when the operator must get a message instead (and nothing is stored).
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"2"_s << u"3.5"_s << u"柒圆整"_s;
    // Surrounding spaces and a plus sign are accepted: 5 × 2 = 10.
    QTest::newRow("spaces and plus") << u" +5 "_s << u"2"_s << u"壹拾圆整"_s;
    // Minus zero times 5 stores zero, with no sign in the capitals.
    QTest::newRow("minus zero") << u"-0"_s << u"5"_s << u"零圆整"_s;
    // In binary floating point 3 × 0.1 is 0.30000000000000004, yet the expected capitals are
    // exactly three tenths, so the amount must be rounded to cents.
    QTest::newRow("tenths") << u"3"_s << u"0.1"_s << u"零圆叁角"_s;
    QTest::newRow("twelve digits") << u"123456789012"_s << u"1"_s
                                   << u"壹仟贰佰叁拾肆億伍仟陆佰柒拾捌萬玖仟零壹拾贰圆整"_s;
    // Twelve integer digits and two decimals are accepted. The next row, .995, rounds up to 10^12
    // and is refused, so the limit lies below 10^12.
    QTest::newRow("largest") << u"999999999999.99"_s << u"1"_s
                             << u"玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖圆玖角玖分"_s;
    QTest::newRow("rounds up to 10^12") << u"999999999999.995"_s << u"1"_s << u"error"_s;
    QTest::newRow("20 digits") << u"12345678901234567890"_s << u"1"_s << u"error"_s;
    QTest::newRow("1E4000") << u"1E4000"_s << u"1"_s << u"error"_s;
    QTest::newRow("1E4000 times 1E4000") << u"1E4000"_s << u"1E4000"_s << u"error"_s;
    QTest::newRow("1E99999") << u"1E99999"_s << u"1"_s << u"error"_s;
    // 1e308 is a valid double, but its square overflows to infinity.
    QTest::newRow("1e308 squared") << u"1e308"_s << u"1e308"_s << u"error"_s;
    QTest::newRow("negative huge") << u"-1E4000"_s << u"1"_s << u"error"_s;
    // 1E-4000 underflows to zero and gives zero yuan rather than an error.
    QTest::newRow("tiny") << u"1E-4000"_s << u"1"_s << u"零圆整"_s;
    // Leading zeros in the exponent leave it at 2, so the amount is 100.
    QTest::newRow("exponent with many digits") << u"1E00000000000000000002"_s << u"1"_s
                                               << u"壹佰圆整"_s;
    QTest::newRow("NaN") << u"NaN"_s << u"1"_s << u"error"_s;
    QTest::newRow("INF") << u"INF"_s << u"1"_s << u"error"_s;
    QTest::newRow("-Infinity") << u"-Infinity"_s << u"1"_s << u"error"_s;
    // Refused as a quantity, while typedAmounts_data accepts full-width digits typed in the amount
    // column.
    QTest::newRow("full-width digits") << u"１２"_s << u"1"_s << u"error"_s;
    QTest::newRow("Arabic-Indic digits") << u"١٢"_s << u"1"_s << u"error"_s;
    QTest::newRow("thousands separators") << u"1,234.5"_s << u"1"_s << u"error"_s;
    QTest::newRow("hex") << u"0x10"_s << u"1"_s << u"error"_s;
    QTest::newRow("two points") << u"1.2.3"_s << u"1"_s << u"error"_s;
    QTest::newRow("lone exponent") << u"E5"_s << u"1"_s << u"error"_s;
    // 5000 nines is far above the largest double.
    QTest::newRow("very long digits") << QString(5000, u'9') << u"1"_s << u"error"_s;
    // One part in 10^51 rounds to zero yuan.
    QTest::newRow("long zeros then one") << u"0."_s + QString(50, u'0') + u"1"_s << u"1"_s
                                         << u"零圆整"_s;
}

void TestHostileInput::numberTexts()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, expected);
    MainWindow form(appDir());
    MainWindowJournal::attach(form);
    form.show();
    ModalAnswerer answerer;
    bool reported = false;
    form.setShowReport([&] { reported = true; });
    form.grid().setCell(ItemGrid::ItemColumn, 1, u"纸"_s);
    form.grid().setCell(ItemGrid::QuantityColumn, 1, quantity);
    form.grid().setCell(ItemGrid::PriceColumn, 1, price);
    form.gridView().setCurrentCell(ItemGrid::PriceColumn, 1);
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);

    // A refusal means exactly one box, no report step and no fp row stored.
    if (expected == u"error") {
        QCOMPARE(answerer.texts.size(), 1);
        // Logs the first 300 characters of the message, so the run's output shows what the
        // operator would read.
        qInfo() << answerer.texts.first().left(300);
        QVERIFY(!reported);
        QCOMPARE(rows(databasePath(), u"select count(*) from fp"_s), QStringList{u"0"_s});
        // The window carries on: a sound line afterwards prints.
        form.grid().setCell(ItemGrid::QuantityColumn, 1, u"1"_s);
        form.grid().setCell(ItemGrid::PriceColumn, 1, u"1"_s);
        QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(rows(databasePath(), u"select 大写金额 from fp"_s), QStringList{u"壹圆整"_s});
    } else {
        QCOMPARE(answerer.texts, QStringList());
        QVERIFY(reported);
        // The capitals field on the window must show the same text that is stored.
        QCOMPARE(widgetNamed<QLineEdit>(form, "capitalsEdit")->text(), expected);
        QCOMPARE(rows(databasePath(), u"select 大写金额 from fp"_s), QStringList{expected});
    }
}

void TestHostileInput::typedAmounts_data()
{
    // An amount typed straight into the amount column (no quantity or price in its row) and the
    // capitals text the print stores, or "error": an amount the grid cannot read as a number
    // stops the print, as the total would not count it.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // 1E400 is beyond the double range, as are the next two rows.
    QTest::newRow("1E400") << u"1E400"_s << u"error"_s;
    QTest::newRow("-1E400") << u"-1E400"_s << u"error"_s;
    QTest::newRow("1E4000") << u"1E4000"_s << u"error"_s;
    QTest::newRow("INF text") << u"INF"_s << u"error"_s;
    QTest::newRow("NaN text") << u"NaN"_s << u"error"_s;
    QTest::newRow("minus zero") << u"-0"_s << u"零圆整"_s;
    QTest::newRow("thousands separators") << u"1,234.5"_s << u"error"_s;
    QTest::newRow("parentheses") << u"(5)"_s << u"error"_s;
    // An input method's full-width digits count as the digits they look like.
    QTest::newRow("full-width digits") << u"１２３"_s << u"壹佰贰拾叁圆整"_s;
    // Thirteen digits is 10^12 or more, past the same limit as the "largest" row in
    // numberTexts_data.
    QTest::newRow("13 digits") << u"1234567890123"_s << u"error"_s;
    QTest::newRow("20 digits") << u"12345678901234567890"_s << u"error"_s;
}

void TestHostileInput::typedAmounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    MainWindow form(appDir());
    MainWindowJournal::attach(form);
    form.show();
    ModalAnswerer answerer;
    bool reported = false;
    form.setShowReport([&] { reported = true; });
    form.grid().setCell(ItemGrid::ItemColumn, 1, u"纸"_s);
    // Only the item and amount cells are filled; quantity and price stay empty.
    form.grid().setCell(ItemGrid::AmountColumn, 1, amount);
    form.gridView().setCurrentCell(ItemGrid::AmountColumn, 1);
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);
    if (expected == u"error") {
        QCOMPARE(answerer.texts.size(), 1);
        qInfo() << answerer.texts.first().left(300);
        QVERIFY(!reported);
    } else {
        QCOMPARE(answerer.texts, QStringList());
        QVERIFY(reported);
        QCOMPARE(rows(databasePath(), u"select 大写金额 from fp"_s), QStringList{expected});
    }
}

void TestHostileInput::cliStore_data()
{
    // The JSON and whether the tool must refuse it (exit 1 with an "error:" line).
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("refused");
    // 200000 unclosed brackets, deep enough to exhaust the stack of a recursive parser; the tool
    // must refuse the input, not crash.
    QTest::newRow("deep nesting") << QByteArray(200000, '[') << true;
    QTest::newRow("deep nesting in a value")
        << QByteArray("{\"备注\":") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
        << true;
    // A 20 MiB customer name and a 1 MiB item, which must be stored.
    QByteArray huge = "{\"顾客名称\":\"" + QByteArray(20 * 1024 * 1024, 'x') + "\",\"items\":[{\"项目\":\""
                      + QByteArray(1024 * 1024, 'y')
                      + "\",\"单位\":\"\",\"数量\":\"1\",\"单价\":\"2\"}]}";
    QTest::newRow("huge strings") << huge << false;
    QTest::newRow("number for a text") << QByteArray("{\"顾客名称\":5}") << true;
    QTest::newRow("null for a text") << QByteArray("{\"顾客名称\":null}") << true;
    QTest::newRow("items an object") << QByteArray("{\"items\":{\"项目\":\"a\"}}") << true;
    QTest::newRow("item a string") << QByteArray("{\"items\":[\"a\"]}") << true;
    QTest::newRow("quantity a number")
        << QByteArray("{\"items\":[{\"项目\":\"a\",\"单位\":\"\",\"数量\":1,\"单价\":\"2\"}]}")
        << true;
    // Eight copies of one item, each followed by a comma, then a ninth without one: nine items in
    // all.
    QTest::newRow("nine items")
        << QByteArray("{\"items\":[") + QByteArray("{\"项目\":\"a\",\"单位\":\"\",\"数量\":\"1\",\"单价\":\"2\"},").repeated(8)
               + "{\"项目\":\"a\",\"单位\":\"\",\"数量\":\"1\",\"单价\":\"2\"}]}"
        << true;
    // Bytes that are not valid UTF-8 inside a JSON string.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"顾客名称\":\"\xff\xfe\xc0\x80\xed\xa0\x80\"}")
                                   << true;
    // Valid JSON escapes, but for a NUL and, in the next row, an unpaired surrogate.
    QTest::newRow("NUL escape") << QByteArray("{\"顾客名称\":\"a\\u0000b\"}") << true;
    QTest::newRow("lone surrogate escape") << QByteArray("{\"顾客名称\":\"a\\ud800b\"}") << true;
    QTest::newRow("not an object") << QByteArray("[1,2]") << true;
    QTest::newRow("empty input") << QByteArray() << true;
    QTest::newRow("trailing garbage") << QByteArray("{} x") << true;
    // A day that does not exist in its month.
    QTest::newRow("bad date") << QByteArray("{\"开票时间\":\"2026-02-30\"}") << true;
    QTest::newRow("hostile number")
        << QByteArray("{\"items\":[{\"项目\":\"a\",\"单位\":\"\",\"数量\":\"1E4000\",\"单价\":\"1\"}]}")
        << true;
    QTest::newRow("sql and quotes")
        << QByteArray("{\"顾客名称\":\"'); drop table fp; --\",\"备注\":\"🧾 שלום\\n\\t\"}") << false;
}

void TestHostileInput::cliStore()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, refused);
    // A receipt is stored first; a refused input must leave it.
    const Run first = runCli({u"store"_s, databasePath()},
                             "{\"顾客名称\":\"甲\",\"items\":[{\"项目\":\"纸\",\"单位\":\"张\","
                             "\"数量\":\"2\",\"单价\":\"3\"}]}");
    QVERIFY(!first.crashed);
    QCOMPARE(first.exitCode, 0);

    const Run run = runCli({u"store"_s, databasePath()}, json);
    QVERIFY2(!run.crashed, qPrintable(run.err.left(500)));
    if (refused) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(u"error: "), qPrintable(run.err.left(500)));
        // The refusal names the input's fault, not the database's tables.
        QVERIFY2(!run.err.contains(u"可能缺失"), qPrintable(run.err.left(500)));
        QCOMPARE(rows(databasePath(), u"select 顾客名称, 大写金额 from fp"_s),
                 QStringList{u"甲|陆圆整"_s});
        QCOMPARE(rows(databasePath(), u"select 项目 from xm"_s), QStringList{u"纸"_s});
    } else {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err.left(500)));
        // An accepted store leaves a count of one with a different customer, so each store
        // replaces the single receipt instead of adding a second.
        QCOMPARE(rows(databasePath(), u"select count(*) from fp"_s), QStringList{u"1"_s});
        QVERIFY(rows(databasePath(), u"select 顾客名称 from fp"_s) != QStringList{u"甲"_s});
    }
}

void TestHostileInput::cliRender_data()
{
    QTest::addColumn<QStringList>("extraArguments");
    // When empty, no --template argument is passed.
    QTest::addColumn<QByteArray>("templateBytes"); // empty: the shipped template
    QTest::addColumn<bool>("refused");
    QTest::newRow("hostile receipt") << QStringList() << QByteArray() << false;
    QTest::newRow("malformed template") << QStringList() << QByteArray("<report><page") << true;
    // 2000000000 still fits in a 32-bit int; both dpi rows must end with a nonzero exit and a
    // message on standard error, without crashing.
    QTest::newRow("huge dpi") << QStringList{u"--dpi"_s, u"2000000000"_s} << QByteArray() << true;
    QTest::newRow("large dpi") << QStringList{u"--dpi"_s, u"100000"_s} << QByteArray() << true;
}

void TestHostileInput::cliRender()
{
    QFETCH(QStringList, extraArguments);
    QFETCH(QByteArray, templateBytes);
    QFETCH(bool, refused);
    // Besides SQL, emoji, Hebrew and U+202E, the escaped backslash-quote pairs put \" into the
    // JSON, so the stored value holds real quotes. 20000 repeated characters make it long.
    const QString hostile = u"'); drop table fp; -- 🧾 שלום \u202Eabc [frxDBDataset1.\\\"备注\\\"] "_s
                            + QString(20000, u'长');
    // One arg() call fills all four %1 places; the hostile text holds no percent sign, so nothing
    // in it is substituted again.
    const QByteArray json = (u"{\"顾客名称\":\"%1\",\"备注\":\"%1\",\"items\":[{\"项目\":\"%1\","
                             u"\"单位\":\"%1\",\"数量\":\"2\",\"单价\":\"3\"}]}"_s)
                                .arg(hostile)
                                .toUtf8();
    const Run stored = runCli({u"store"_s, databasePath()}, json);
    QCOMPARE(stored.exitCode, 0);

    QStringList arguments{u"render"_s, u"--db"_s, databasePath(), u"--out"_s,
                          appDir() + u"receipt.png"_s};
    if (!templateBytes.isEmpty()) {
        writeFile(appDir() + u"bad.fr3"_s, templateBytes);
        arguments << u"--template"_s << appDir() + u"bad.fr3"_s;
    }
    arguments << extraArguments;
    const Run run = runCli(arguments);
    QVERIFY2(!run.crashed, qPrintable(run.err.left(500)));
    if (refused) {
        QVERIFY(run.exitCode != 0);
        QVERIFY2(!run.err.isEmpty(), "no message");
    } else {
        QCOMPARE(run.exitCode, 0);
        // A render counts as accepted once its PNG loads as an image.
        QImage image(appDir() + u"receipt.png"_s);
        QVERIFY(!image.isNull());
    }
}

void TestHostileInput::svgPictureReadsNoOtherFile()
{
    // A picture whose data is SVG naming a file on this machine: the file must not reach paper.
    QImage secret(40, 40, QImage::Format_RGB32);
    secret.fill(Qt::red);
    const QString secretPath = appDir() + u"secret.png"_s;
    QVERIFY(secret.save(secretPath));
    // An SVG image element whose xlink:href is the absolute path of the red PNG just saved.
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        " width=\"40\" height=\"40\"><image x=\"0\" y=\"0\" width=\"40\" height=\"40\""
        " xlink:href=\"" + secretPath.toUtf8() + "\"/></svg>";
    // Where the SVG decoder is installed, it does read the file: the payload is real.
    if (QImageReader::supportedImageFormats().contains("svg")) {
        const QImage unguarded = QImage::fromData(svg);
        // With the SVG plugin present, decoding the SVG plainly shows red at its centre, which
        // proves the file would be read.
        QCOMPARE(unguarded.pixelColor(20, 20), QColor(Qt::red));
    }

    report::Report report = report::defaultReceiptTemplate();
    report::ReportObject picture;
    picture.type = report::ObjectType::Picture;
    picture.name = u"Picture1"_s;
    picture.geometry = QRectF(0, 0, 40, 40);
    picture.imageData = svg;
    report.page(0).bands.first().objects.append(picture);
    report.setMainDatasetName(QString());
    const report::PreparedReport prepared = report::LayoutEngine(report).prepare();
    QVERIFY(!prepared.pages.isEmpty());
    // prepare() must still give pages while reporting an error that names both the object and SVG.
    QVERIFY2(prepared.errors.join(u'\n').contains(u"Picture1"_s)
                 && prepared.errors.join(u'\n').contains(u"SVG"_s),
             qPrintable(prepared.errors.join(u'\n')));

    QImage page(420, 594, QImage::Format_RGB32);
    // 2000 dots per metre is 2 px per mm, so 420x594 px covers 210x297 mm.
    page.setDotsPerMeterX(2000); // 2 px/mm
    page.setDotsPerMeterY(2000);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        report::PagePainter::paintPage(prepared.pages.first(), painter);
        // The designer draws the object from its data as well.
        report::PagePainter::paintObject(picture, picture.geometry.translated(10, 10), painter);
    }
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A pixel counts as red with red above 200 and green and blue below 60; the first one
            // found fails the test with its position.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                QFAIL(qPrintable(u"the referenced file shows at %1,%2"_s.arg(x).arg(y)));
        }
    }
}

void TestHostileInput::cliCapitals()
{
    // The lines are: a valid 1, an overflowing exponent, NaN, minus zero, full-width digits, bytes
    // that are not UTF-8, 100000 nines, a 1 MB line of letters, an empty CR line and a padded
    // 12.5.
    QByteArray input = "1\n1E4000\nNaN\n-0\n１２\n\xff\xfe\n" + QByteArray(100000, '9') + "\n"
                       + QByteArray(1000000, 'x') + "\n\r\n 12.5\n";
    const Run run = runCli({u"capitals"_s}, input);
    QVERIFY(!run.crashed);
    // Exit code 1 with no crash is the expected result for such input.
    QCOMPARE(run.exitCode, 1); // some lines are no amounts
}

int main(int argc, char *argv[])
{
    // The program's own Application object is used, so the window runs under the same application
    // as in the program.
    Application app(argc, argv);
    TestHostileInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostileinput.moc"

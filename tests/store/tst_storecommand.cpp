/*
 * Runs piaoju-cli store as a child process against a fresh database in a temporary folder, feeding
 * it receipt JSON on standard input, then reads the tables back with query() and fileBytes() from
 * the test helpers. The store helper returns the exit code and standard error of one run. Every
 * test function gets its own folder from init(). The rejection cases first store a valid receipt,
 * so they can check that a failed run leaves the file byte-for-byte unchanged.
 */
#include "storetesthelpers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace StoreTest;

// piaoju-cli store, run as a separate process the way other systems use it.
class TestStoreCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void storesReceiptThroughTheLineRule();
    void missingItemKeysAreEmpty();
    void rejectsBadInputAndStoresNothing_data();
    void rejectsBadInputAndStoresNothing();

private:
    struct Run
    {
        int exitCode;
        QString standardError;
    };
    Run store(const QByteArray &json);
    QString dbPath() const { return m_dir->filePath(u"printdb.mdb"_qs); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before each test function, so every test starts without a database file;
// replacing the pointer removes the previous folder.
void TestStoreCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

TestStoreCommand::Run TestStoreCommand::store(const QByteArray &json)
{
    QProcess cli;
    cli.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), {u"store"_qs, dbPath()});
    cli.write(json);
    // Closing stdin gives the tool end of input; without it the tool could wait for more JSON
    // until the timeout.
    cli.closeWriteChannel();
    // waitForFinished's default 30 s limit applies; a timeout or a crash both report -1, so
    // neither can pass as exit code 0 or 1.
    if (!cli.waitForFinished())
        return {-1, u"did not finish"_qs};
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardError())};
}

void TestStoreCommand::storesReceiptThroughTheLineRule()
{
    const Run run = store(R"({"开票时间": "2024-01-05", "行业分类": "餐饮", "发票号码": "007",
        "顾客名称": "O'Neil", "地址": " 路 ", "开票人": "张", "收款人": "李", "备注": "'); drop table fp; --",
        "items": [
            {"项目": "纸", "单位": "包", "数量": "2", "单价": "3.5", "金额": "99"},
            {"项目": "笔", "单位": "支", "数量": "1.5", "单价": "3.33"},
            {"项目": "", "单位": "个", "数量": "1", "单价": "1000"},
            {"项目": "服务", "单位": "", "数量": "", "单价": "", "金额": "0.005"}
        ]})");
    // The total is 2 x 3.5 = 7, plus 1.5 x 3.33 = 4.995, plus 1 x 1000 = 1000 for the row without
    // an item, plus 0.005, which gives 1012. Rounded to the fen this is 1012.00, hence the
    // capitals with 整.
    QCOMPARE(run.exitCode, 0);
    // Qt may warn on stderr about the test's runtime folder; only our own lines count.
    QVERIFY2(!run.standardError.contains(u"error: "_qs), qPrintable(run.standardError));
    // The line rule replaced the typed 99 by 2 x 3.5; the row without an item is not stored but
    // its amount counts in the total, like on screen. The total keeps every digit; the capitals
    // are rounded to the fen.
    QCOMPARE(query(dbPath(), u"select * from fp"_qs),
             (Rows{{u"5 Jan 2024"_qs, u"餐饮"_qs, u"007"_qs, u"O'Neil"_qs, u" 路 "_qs,
                    u"壹仟零壹拾贰圆整"_qs, u"张"_qs, u"李"_qs, QVariant(QMetaType(QMetaType::QString)),
                    u"'); drop table fp; --"_qs, u"1012"_qs}}));
    QCOMPARE(query(dbPath(), u"select * from xm"_qs),
             (Rows{{1, u"纸"_qs, u"包"_qs, u"2"_qs, u"3.5"_qs, u"7"_qs},
                   {2, u"笔"_qs, u"支"_qs, u"1.5"_qs, u"3.33"_qs, u"4.995"_qs},
                   {3, u"服务"_qs, u""_qs, u""_qs, u""_qs, u"0.005"_qs}}));

    // A second receipt replaces the first.
    QCOMPARE(store(R"({"items": []})").exitCode, 0);
    // Still one fp row after the second store, so the fp table holds only the latest receipt. The
    // empty items list leaves xm with no rows.
    QCOMPARE(query(dbPath(), u"select count(*) from fp"_qs), (Rows{{1}}));
    QCOMPARE(query(dbPath(), u"select count(*) from xm"_qs), (Rows{{0}}));
}

void TestStoreCommand::missingItemKeysAreEmpty()
{
    // The third item has no item name, so it is not stored. Its missing amount adds nothing, so
    // the total comes only from the 1E3 amount, which is 1000.
    const Run run = store(R"({"items": [{"项目": "纸"}, {"项目": "笔", "金额": "1E3"}, {"数量": "2"}]})");
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.standardError.contains(u"error: "_qs), qPrintable(run.standardError));
    QCOMPARE(query(dbPath(), u"select * from xm"_qs),
             (Rows{{1, u"纸"_qs, u""_qs, u""_qs, u""_qs, u""_qs},
                   {2, u"笔"_qs, u""_qs, u""_qs, u""_qs, u"1E3"_qs}}));
    QCOMPARE(query(dbPath(), u"select 大写金额, 小写金额 from fp"_qs),
             (Rows{{u"壹仟圆整"_qs, u"1000"_qs}}));
}

void TestStoreCommand::rejectsBadInputAndStoresNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{\"items\": [") << u"JSON"_qs;
    QTest::newRow("not an object") << QByteArray("[]") << u"JSON 对象"_qs;
    QTest::newRow("unknown key") << QByteArray(R"({"客户": "甲"})") << u"客户"_qs;
    QTest::newRow("unknown item key") << QByteArray(R"({"items": [{"项目": "a", "单位": "", "数量": "1", "单价": "1", "税率": "1"}]})")
                                      << u"税率"_qs;
    QTest::newRow("number instead of text") << QByteArray(R"({"顾客名称": 5})") << u"顾客名称"_qs;
    QTest::newRow("number in item") << QByteArray(R"({"items": [{"项目": "a", "单位": "", "数量": 1, "单价": "1"}]})")
                                    << u"数量"_qs;
    QTest::newRow("amount no number") << QByteArray(R"({"items": [{"项目": "a"}, {"项目": "b", "金额": "12abc"}]})")
                                      << u"第 2 行的金额“12abc”不是数字"_qs;
    QTest::newRow("items not an array") << QByteArray(R"({"items": {}})") << u"items"_qs;
    QTest::newRow("item not an object") << QByteArray(R"({"items": ["a"]})") << u"第 1 行"_qs;
    QTest::newRow("bad date") << QByteArray(R"({"开票时间": "2024-02-30"})") << u"2024-02-30"_qs;
    QByteArray nine = R"({"items": [)";
    // Nine well-formed rows, one more than the limit the expected message names.
    for (int i = 0; i < 9; ++i)
        nine += QByteArray(i ? "," : "") + R"({"项目": "a", "单位": "", "数量": "1", "单价": "1"})";
    QTest::newRow("nine items") << nine + "]}" << u"最多 8 行"_qs;
    QTest::newRow("quantity no number")
        << QByteArray(R"({"items": [{"项目": "a", "单位": "", "数量": "1", "单价": "1"}, {"项目": "b", "单位": "", "数量": "2x", "单价": "1"}]})")
        << u"'2x' is not a valid floating point value"_qs;
}

void TestStoreCommand::rejectsBadInputAndStoresNothing()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    // A valid receipt stored first gives the database known contents to compare against after the
    // bad run.
    QCOMPARE(store(R"({"顾客名称": "上一张", "items": [{"项目": "p", "单位": "", "数量": "1", "单价": "2"}]})").exitCode, 0);
    const QByteArray before = fileBytes(dbPath());

    const Run run = store(json);
    QCOMPARE(run.exitCode, 1);
    // Qt may print warnings before the tool's own message, so the error line may follow a newline
    // rather than open the output.
    QVERIFY2(run.standardError.startsWith(u"error: "_qs) || run.standardError.contains(u"\nerror: "_qs),
             qPrintable(run.standardError));
    QVERIFY2(run.standardError.contains(message), qPrintable(run.standardError));
    // An unchanged file proves the rejected input was refused before anything was written.
    QCOMPARE(fileBytes(dbPath()), before);
}

QTEST_GUILESS_MAIN(TestStoreCommand)
#include "tst_storecommand.moc"

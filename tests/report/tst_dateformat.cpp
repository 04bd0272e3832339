// Date display formats: a receipt's date prints as the format says, whatever form it was
// stored in and whatever the machine's locale.

#include "report/displayformat.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace report;

// Each data row pairs one stored value with the locale it is read under and the text it must print
// as.
class TestDateFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedDatePrintsInTheFormat_data();
    void storedDatePrintsInTheFormat();
    void patternKinds_data();
    void patternKinds();
};

void TestDateFormat::storedDatePrintsInTheFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("locale"); // the locale the program runs in
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("printed");

    const QString chinese = QStringLiteral("yyyy年M月d日");
    const QString expected = QStringLiteral("2026年12月13日");
    // A QDate is formatted directly; every text row after it must reach the same 2026年12月13日.
    QTest::newRow("a date") << QVariant(QDate(2026, 12, 13)) << "C" << chinese << expected;
    QTest::newRow("ISO text (piaoju-cli store)") << QVariant(QStringLiteral("2026-12-13")) << "C"
                                                 << chinese << expected;
    // What a machine under the C locale stores, and what printed over the form's 年 月 日.
    QTest::newRow("C short form") << QVariant(QStringLiteral("13 Dec 2026")) << "C" << chinese
                                  << expected;
    // Year first with slashes, read under the Chinese locale that writes it this way.
    QTest::newRow("Chinese short form") << QVariant(QStringLiteral("2026/12/13")) << "zh_CN"
                                        << chinese << expected;
    // Two-digit years are this century's, not 1926.
    QTest::newRow("US short form") << QVariant(QStringLiteral("12/13/26")) << "en_US" << chinese
                                   << expected;
    // Day first with dots under the German locale; the two-digit 26 must become 2026 here too.
    QTest::newRow("German short form") << QVariant(QStringLiteral("13.12.26")) << "de_DE"
                                       << chinese << expected;
    // Text already in the target form, read under an unrelated locale, prints unchanged.
    QTest::newRow("already Chinese") << QVariant(QStringLiteral("2026年12月13日")) << "en_US"
                                     << chinese << expected;
    // yyyy.MM.dd pads month and day to two digits, so 1 and 5 become 01 and 05, which M and d in
    // the Chinese pattern would not.
    QTest::newRow("other pattern") << QVariant(QStringLiteral("2026-01-05")) << "C"
                                   << QStringLiteral("yyyy.MM.dd") << QStringLiteral("2026.01.05");
    // Not a date: printed as it stands, never a wrong date.
    QTest::newRow("free text") << QVariant(QStringLiteral("十二月中旬")) << "zh_CN" << chinese
                               << QStringLiteral("十二月中旬");
    // February 30 has the ISO shape but is no real date, so the text is kept as it stands.
    QTest::newRow("impossible date") << QVariant(QStringLiteral("2026-02-30")) << "C" << chinese
                                     << QStringLiteral("2026-02-30");
    // An empty value prints as an empty string.
    QTest::newRow("empty") << QVariant(QString()) << "C" << chinese << QString();
}

void TestDateFormat::storedDatePrintsInTheFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, locale);
    QFETCH(QString, pattern);
    QFETCH(QString, printed);
    const DisplayFormat format(pattern);
    // Every row's pattern must first be accepted as a valid Date pattern.
    QVERIFY(format.isValid());
    QCOMPARE(format.kind(), DisplayFormat::Kind::Date);
    // The row's locale name, such as de_DE, builds the QLocale passed to format in place of the
    // machine's.
    QCOMPARE(format.format(value, QLocale(locale)), printed);
}

void TestDateFormat::patternKinds_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::newRow("Chinese date") << QStringLiteral("yyyy年M月d日") << int(DisplayFormat::Kind::Date)
                                  << true;
    // %2.2f is a Number pattern and %2.2m a Currency one; printf-like text with another
    // conversion, such as %x, is invalid with Kind::None.
    QTest::newRow("number") << QStringLiteral("%2.2f") << int(DisplayFormat::Kind::Number) << true;
    QTest::newRow("currency") << QStringLiteral("%2.2m") << int(DisplayFormat::Kind::Currency)
                              << true;
    QTest::newRow("printf-like but wrong") << QStringLiteral("%x") << int(DisplayFormat::Kind::None)
                                           << false;
    QTest::newRow("neither") << QStringLiteral("abc") << int(DisplayFormat::Kind::None) << false;
}

void TestDateFormat::patternKinds()
{
    QFETCH(QString, pattern);
    QFETCH(int, kind);
    QFETCH(bool, valid);
    const DisplayFormat format(pattern);
    QCOMPARE(int(format.kind()), kind);
    QCOMPARE(format.isValid(), valid);
    // Checked in every row, independent of the row: chineseDate() must carry exactly this pattern.
    QCOMPARE(DisplayFormat::chineseDate().pattern(), QStringLiteral("yyyy年M月d日"));
}

QTEST_MAIN(TestDateFormat)
#include "tst_dateformat.moc"

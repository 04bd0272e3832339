/*
 * Checks the conversion of amount text into Chinese capital numerals with yuan, jiao and fen, and
 * of single four-digit groups into their capitals, using Qt Test data-driven slots. Each *_data
 * slot builds rows, and QTest runs the slot of the same name once per row. That slot fetches the
 * columns, then compares the result or expects an exception. The rows cover zero runs inside and
 * between the 萬 and 億 groups, half-up rounding to the fen, the sign, and the twelve-integer-digit
 * limit that raises RangeError. They also cover text that raises NumberFormatError, agreement
 * between plain and exponent input, and a locale whose decimal separator is a comma.
 */
#include "core/capitals.h"
#include "core/error.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

class TestCapitals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets the default locale before each test function. commaLocaleSplitsAtItsSeparator shows
    // that AmountToCapitals splits at the default locale's decimal separator, so a German default
    // left over from one test would change how the next one reads a '.'.
    void init() { QLocale::setDefault(QLocale::c()); }
    void fourDigits_data();
    void fourDigits();
    void amount_data();
    void amount();
    void belowTwelveDigits_data();
    void belowTwelveDigits();
    void rejects_data();
    void rejects();
    void exponentFormAgrees();
    void commaLocaleSplitsAtItsSeparator();
};

void TestCapitals::fourDigits_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    // A group of all zeros yields an empty string, which lets the caller drop the whole group. A
    // leading zero before the first non-zero digit yields one 零 in front, as in 0001 and 0100.
    QTest::newRow("0000") << u"0000"_qs << QString();
    QTest::newRow("0001") << u"0001"_qs << u"零壹"_qs;
    QTest::newRow("0100") << u"0100"_qs << u"零壹佰"_qs;
    // Inside a group, a run of zeros between digits writes a single 零 and trailing zeros write
    // nothing. So 1010 reads thousand, 零, one ten, and 1000 is just one thousand.
    QTest::newRow("1010") << u"1010"_qs << u"壹仟零壹拾"_qs;
    QTest::newRow("0110") << u"0110"_qs << u"零壹佰壹拾"_qs;
    QTest::newRow("2345") << u"2345"_qs << u"贰仟叁佰肆拾伍"_qs;
    QTest::newRow("1001") << u"1001"_qs << u"壹仟零壹"_qs;
    QTest::newRow("1000") << u"1000"_qs << u"壹仟"_qs;
}

void TestCapitals::fourDigits()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(FourDigitsToCapitals(digits), expected);
}

void TestCapitals::amount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // The row name is the amount itself, and whole amounts end in 整. A zero group also yields 零:
    // 100010000 splits as 1 | 0001 | 0000 and reads 壹億零壹萬. 10001000 splits as 1000 | 1000 and
    // needs no 零, because the lower group starts with a non-zero digit. Rounding goes to the fen:
    // 12.495 becomes 12.50, and 4.995, 0.995 and 9.995 carry into the yuan.
    const struct { const char16_t *amount, *expected; } cases[] = {
        {u"0", u"零圆整"},
        {u"0.5", u"零圆伍角"},
        {u"0.05", u"零圆零伍分"},
        {u"1", u"壹圆整"},
        {u"10", u"壹拾圆整"},
        {u"101", u"壹佰零壹圆整"},
        {u"1010", u"壹仟零壹拾圆整"},
        {u"10000", u"壹萬圆整"},
        {u"10001", u"壹萬零壹圆整"},
        {u"1000000", u"壹佰萬圆整"},
        {u"100000000", u"壹億圆整"},
        {u"100000001", u"壹億零壹圆整"},
        {u"100010000", u"壹億零壹萬圆整"},
        {u"100001000", u"壹億零壹仟圆整"},
        {u"10001000", u"壹仟萬壹仟圆整"},
        {u"1000100010", u"壹拾億零壹拾萬零壹拾圆整"},
        {u"120000000.5", u"壹億贰仟萬圆伍角"},
        {u"1234.56", u"壹仟贰佰叁拾肆圆伍角陆分"},
        {u"12345.67", u"壹萬贰仟叁佰肆拾伍圆陆角柒分"},
        {u"20.07", u"贰拾圆零柒分"},
        {u"305.8", u"叁佰零伍圆捌角"},
        {u"999999999999.99", u"玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖圆玖角玖分"},
        {u"-12.34", u"负壹拾贰圆叁角肆分"},
        {u"-0.5", u"负零圆伍角"},
        {u"12.495", u"壹拾贰圆伍角"},
        {u"4.995", u"伍圆整"},
        {u"0.995", u"壹圆整"},
        {u"9.995", u"壹拾圆整"},
        {u"12.895", u"壹拾贰圆玖角"},
        // An amount that rounds to zero fen carries no sign word.
        {u"-0.001", u"零圆整"},
        {u"-0.004", u"零圆整"},
        {u"-0", u"零圆整"},
        {u" -0.0049", u"零圆整"},
        {u"-0.005", u"负零圆零壹分"},
        {u"-0.01", u"负零圆零壹分"},
        // Leading blanks do not hide the sign.
        {u" -12.34", u"负壹拾贰圆叁角肆分"},
        {u"  7 ", u"柒圆整"},
        {u"1E3", u"壹仟圆整"},
        {u"+2.5", u"贰圆伍角"},
        {u"4.994", u"肆圆玖角玖分"},
        {u"0.004", u"零圆整"},
        // The figures are rounded half up on their 16th significant digit: 1.9949999999999951 plus
        // half a fen is 1.99999999999999512 as a double, which reads 2.
        {u"1.9949999999999951", u"贰圆整"},
        {u"-1.9949999999999951", u"负贰圆整"},
        {u"1.994999999999995", u"壹圆玖角玖分"},
    };
    // The literals are char16_t, so each amount is turned into a QString. That string also names
    // the row, in local 8-bit form.
    for (const auto &c : cases) {
        const QString amount = QString::fromUtf16(c.amount);
        QTest::newRow(qPrintable(amount)) << amount << QString::fromUtf16(c.expected);
    }
}

void TestCapitals::amount()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // Any exception escaping AmountToCapitals fails the row, since every amount in amount_data is
    // expected to convert.
    QCOMPARE(AmountToCapitals(amount), expected);
}

// Just below 10^12 the fifteen significant digits of the rounded amount decide: up to about
// .9944 it still has twelve integer digits, from .9946 it reads 1000000000000 and is out of range.
void TestCapitals::belowTwelveDigits_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected"); // empty: out of range
    // Twelve nines spelled across the 億, 萬 and unit groups, closed by 圆. Each row adds its own
    // jiao and fen ending to it.
    const QString nines = u"玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖圆"_qs;
    // The last row shows the other side of the limit. Eleven nines and .999 round to 100000000000,
    // which still has twelve integer digits and so reads 壹仟億圆整.
    const struct { const char *amount; QString expected; } cases[] = {
        {"999999999999", nines + u"整"_qs},
        {"999999999999.5", nines + u"伍角"_qs},
        {"999999999999.98", nines + u"玖角捌分"_qs},
        {"999999999999.985", nines + u"玖角玖分"_qs},
        {"999999999999.99", nines + u"玖角玖分"_qs},
        {"999999999999.993", nines + u"玖角玖分"_qs},
        {"999999999999.994", nines + u"玖角玖分"_qs},
        {"999999999999.9946", QString()},
        {"999999999999.9949", QString()},
        {"999999999999.995", QString()},
        {"999999999999.999", QString()},
        {"999999999999.9999999", QString()},
        {"999999999999.99999999999", QString()},
        {"1000000000000", QString()},
        {"1000000000000.001", QString()},
        {"9999999999999", QString()},
        {"1E12", QString()},
        {"1E15", QString()},
        {"1E16", QString()},
        {"99999999999.999", u"壹仟億圆整"_qs},
    };
    // Each row is added twice: once as given and once with a leading minus. This checks the limit
    // on both signs.
    for (const auto &c : cases) {
        const QString amount = QString::fromLatin1(c.amount);
        QTest::newRow(c.amount) << amount << c.expected;
        // The negative twin expects 负 in front of the same capitals, or the same RangeError when
        // the positive amount is out of range.
        const QString negative = u'-' + amount;
        QTest::newRow(qPrintable(negative))
                << negative << (c.expected.isEmpty() ? QString() : u'负' + c.expected);
    }
}

void TestCapitals::belowTwelveDigits()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // An empty expected value means the amount is out of range, so the call must throw RangeError
    // instead of returning text.
    if (expected.isEmpty())
        QVERIFY_THROWS_EXCEPTION(RangeError, AmountToCapitals(amount));
    else
        QCOMPARE(AmountToCapitals(amount), expected);
}

void TestCapitals::rejects_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("isRange");
    QTest::newRow("not a number") << u"abc"_qs << false;
    // An empty QString is a format error, not a zero amount.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("10^12") << u"1000000000000"_qs << true;
    // 999999999999.995 rounds to 10^12, which has thirteen integer digits.
    QTest::newRow("rounds up to 10^12") << u"999999999999.995"_qs << true;
    QTest::newRow("negative 10^12") << u"-1E12"_qs << true;
    // 1E400 does not fit in a double, yet it is reported as out of range rather than as a format
    // error.
    QTest::newRow("beyond double") << u"1E400"_qs << true;
}

void TestCapitals::rejects()
{
    QFETCH(QString, amount);
    QFETCH(bool, isRange);
    if (isRange)
        QVERIFY_THROWS_EXCEPTION(RangeError, AmountToCapitals(amount));
    else
        QVERIFY_THROWS_EXCEPTION(NumberFormatError, AmountToCapitals(amount));
}

// Plain amounts and the same amounts with an exponent are read by different code; both must
// round alike, also on the half-fen boundaries and with many digits.
void TestCapitals::exponentFormAgrees()
{
    // The fixed seed gives the same 20000 amounts on every run, so a failing amount can be
    // reproduced.
    QRandomGenerator random(19);
    const auto digits = [&random](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + random.bounded(10));
        return text;
    };
    // Hand-picked edges: zero, an exact half fen, a value just under a half fen, more digits than
    // a double holds, many leading zeros, a tiny fraction, and a long fraction just above one.
    QStringList amounts = {u"0"_qs, u"0.005"_qs, u"0.0049999999999999999"_qs,
                           u"12345678901234567.89"_qs, u"000000000000000000001.5"_qs,
                           u"0.000000000000000000000000001"_qs, u"1.0000000000000000000000000005"_qs};
    for (int i = 0; i < 20000; ++i) {
        // One to thirteen integer digits, so some amounts pass the twelve-digit limit, and then
        // both forms must report range.
        QString amount = digits(1 + random.bounded(13));
        const int decimals = random.bounded(8);
        if (decimals > 0) {
            amount += u'.' + digits(decimals);
            if (random.bounded(3) == 0)
                amount += u'5'; // a half fen or close to it
        }
        if (random.bounded(2) == 0)
            amount.prepend(u'-');
        amounts << amount;
    }
    for (const QString &amount : std::as_const(amounts)) {
        // E0 and e+00 leave the value unchanged but send the text through the exponent path. Both
        // must produce exactly the words of the plain form.
        for (const QString &general : {amount + u"E0"_qs, amount + u"e+00"_qs}) {
            QString plainText, generalText;
            // RangeError becomes the marker "range", so the two forms must also agree on
            // rejection. Any other exception fails the test.
            try {
                plainText = AmountToCapitals(amount);
            } catch (const RangeError &) {
                plainText = u"range"_qs;
            }
            try {
                generalText = AmountToCapitals(general);
            } catch (const RangeError &) {
                generalText = u"range"_qs;
            }
            // The plain amount is the failure message, so the offending input shows in the log.
            QVERIFY2(plainText == generalText, qPrintable(amount));
        }
    }
}

void TestCapitals::commaLocaleSplitsAtItsSeparator()
{
    // German uses a comma as its decimal separator, so 1234,56 splits into yuan and fen at the
    // comma.
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(AmountToCapitals(u"1234,56"_qs), u"壹仟贰佰叁拾肆圆伍角陆分"_qs);
    QCOMPARE(AmountToCapitals(u"0,05"_qs), u"零圆零伍分"_qs);
    // Restores the C locale when both comparisons pass. If one fails, QCOMPARE returns early and
    // the next init restores it instead.
    QLocale::setDefault(QLocale::c());
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestCapitals)
#include "tst_capitals.moc"

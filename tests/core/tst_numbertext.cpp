/*
 * Checks NumberText, which parses strict decimal text into a long double and formats a long double
 * back into short text. parse accepts optional spaces, one sign, digits with the given separator
 * and an exponent. It throws NumberFormatError on anything else and on overflow, and reads
 * underflow as zero; tryParse reports the same outcome as a bool. format keeps at most fifteen
 * significant digits, rounded half up on the sixteenth, and drops trailing zeros and the sign of
 * zero. It switches to an E exponent below 0.0001 and from 1E15 on. The last test checks that
 * formatting a parsed value gives back the original text.
 */
#include "core/error.h"
#include "core/numbertext.h"

#include <QTest>

class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseAccepts_data();
    void parseAccepts();
    void parseRejects_data();
    void parseRejects();
    void parseUsesTheGivenSeparator();
    void format_data();
    void format();
    void formatOfParseIsStable_data();
    void formatOfParseIsStable();
};

void TestNumberText::parseAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("expected");
    QTest::newRow("integer") << u"12"_qs << 12.0L;
    QTest::newRow("leading and trailing spaces") << u"  3.5  "_qs << 3.5L;
    QTest::newRow("plus sign") << u"+3"_qs << 3.0L;
    QTest::newRow("minus sign") << u"-0.25"_qs << -0.25L;
    QTest::newRow("no integer digits") << u".5"_qs << 0.5L;
    QTest::newRow("no fraction digits") << u"5."_qs << 5.0L;
    QTest::newRow("exponent") << u"1.5E3"_qs << 1500.0L;
    QTest::newRow("lower-case exponent, negative") << u"25e-2"_qs << 0.25L;
    QTest::newRow("exponent with plus") << u"1e+2"_qs << 100.0L;
    // Extended precision: 0.1 is nearer to the truth than the double 0.1.
    QTest::newRow("extended precision") << u"0.1"_qs << 0.1L;
    // 1E4000 is far beyond a double, and the test expects long double to hold it exactly as the
    // literal does.
    QTest::newRow("huge but representable") << u"1E4000"_qs << 1E4000L;
    QTest::newRow("underflow reads as zero") << u"1E-99999"_qs << 0.0L;
    // Six thousand zeros before the 1 make 1E-6001, which is below the smallest long double and
    // reads as zero instead of failing.
    QTest::newRow("underflow without exponent") << u"0."_qs + QString(6000, u'0') + u"1"_qs << 0.0L;
    // E100 only lifts the value to 1E-5901, which is still below range, so it reads as zero too.
    QTest::newRow("underflow despite positive exponent") << u"0."_qs + QString(6000, u'0') + u"1E100"_qs
                                                          << 0.0L;
}

void TestNumberText::parseAccepts()
{
    QFETCH(QString, text);
    QFETCH(long double, expected);
    QCOMPARE(NumberText::parse(text, u'.'), expected);
}

void TestNumberText::parseRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << u"   "_qs;
    QTest::newRow("exponent without digits") << u"1e"_qs;
    QTest::newRow("double sign") << u"--3"_qs;
    QTest::newRow("space inside") << u" 3 3"_qs;
    QTest::newRow("lone point") << u"."_qs;
    QTest::newRow("lone sign") << u"-"_qs;
    QTest::newRow("letters") << u"3x"_qs;
    QTest::newRow("comma is not the separator") << u"1,5"_qs;
    QTest::newRow("thousands separator") << u"1,000"_qs;
    QTest::newRow("overflows extended precision") << u"1E99999"_qs;
    // 1 followed by six thousand zeros is 1E6000, and E-100 leaves 1E5900, which is still beyond
    // long double, so the text is rejected.
    QTest::newRow("overflows despite negative exponent") << u"1"_qs + QString(6000, u'0') + u"E-100"_qs;
    // Only ASCII digits are accepted.
    QTest::newRow("full-width digits") << u"１２"_qs;
    // Only the plain space counts as a blank.
    QTest::newRow("tab is not a space") << u"\t5"_qs;
    QTest::newRow("nan") << u"nan"_qs;
    QTest::newRow("inf") << u"inf"_qs;
}

void TestNumberText::parseRejects()
{
    QFETCH(QString, text);
    long double value = 0;
    // tryParse and parse must agree: false from one, and from the other a NumberFormatError that
    // quotes the text.
    QVERIFY(!NumberText::tryParse(text, &value, u'.'));
    try {
        NumberText::parse(text, u'.');
        QFAIL("no exception");
    } catch (const NumberFormatError &error) {
        QCOMPARE(error.message(), u"'"_qs + text + u"' is not a valid floating point value"_qs);
    }
}

void TestNumberText::parseUsesTheGivenSeparator()
{
    // The separator comes from the argument, not from the locale. With ',' the text 1,5 is valid
    // and 1.5 is not, and format writes the comma back.
    QCOMPARE(NumberText::parse(u"1,5"_qs, u','), 1.5L);
    QVERIFY_THROWS_EXCEPTION(NumberFormatError, NumberText::parse(u"1.5"_qs, u','));
    QCOMPARE(NumberText::format(1.5L, u','), u"1,5"_qs);
}

void TestNumberText::format_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0L << u"0"_qs;
    // Negative zero is written without its sign.
    QTest::newRow("negative zero") << -0.0L << u"0"_qs;
    QTest::newRow("whole") << 7.0L << u"7"_qs;
    QTest::newRow("negative") << -12.5L << u"-12.5"_qs;
    // The double sum 0.30000000000000004 has 15 significant digits 0.300000000000000.
    QTest::newRow("0.1+0.2 in doubles") << (long double)(0.1 + 0.2) << u"0.3"_qs;
    // 1.5 x the double 3.33, multiplied in extended precision.
    QTest::newRow("1.5*3.33") << (long double)1.5 * (long double)3.33 << u"4.995"_qs;
    QTest::newRow("smallest fixed") << 0.0001L << u"0.0001"_qs;
    QTest::newRow("below fixed") << 0.00001L << u"1E-5"_qs;
    // 999999999999999 is the largest whole number still written in fixed form; 1E15 already takes
    // an exponent. The exponent has no plus sign and no leading zeros.
    QTest::newRow("largest fixed") << 999999999999999.0L << u"999999999999999"_qs;
    QTest::newRow("1E15 switches to exponent") << 1E15L << u"1E15"_qs;
    QTest::newRow("exponent with fraction") << 1.5E-7L << u"1.5E-7"_qs;
    QTest::newRow("huge exponent") << 1.25E300L << u"1.25E300"_qs;
    QTest::newRow("negative exponent form") << -2E20L << u"-2E20"_qs;
    // Rounding half up on the 16th digit can carry into a new leading digit.
    QTest::newRow("carry to next power") << 9.9999999999999999L << u"10"_qs;
    // Rounding 999999999999999.9 to fifteen digits gives 1E15, which then lands in exponent form.
    QTest::newRow("carry past 1E15") << 999999999999999.9L << u"1E15"_qs;
    QTest::newRow("sixteenth digit 4 drops") << 1.0000000000000049L << u"1"_qs;
    QTest::newRow("sixteenth digit 5 rounds up") << 1.000000000000005L << u"1.00000000000001"_qs;
    QTest::newRow("fifteen digits kept") << 123456.789012345L << u"123456.789012345"_qs;
    QTest::newRow("small fixed with zeros") << 0.00012L << u"0.00012"_qs;
    QTest::newRow("twelve-digit total") << 12.345L << u"12.345"_qs;
}

void TestNumberText::format()
{
    QFETCH(long double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberText::format(value, u'.'), expected);
}

void TestNumberText::formatOfParseIsStable_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal") << u"4.995"_qs;
    QTest::newRow("tiny") << u"1E-5"_qs;
    QTest::newRow("huge") << u"1.5E20"_qs;
    QTest::newRow("fifteen digits") << u"0.123456789012345"_qs;
}

void TestNumberText::formatOfParseIsStable()
{
    QFETCH(QString, text);
    // Parsing and then formatting must return the input text unchanged, and a second round must
    // not drift from the first.
    const QString once = NumberText::format(NumberText::parse(text, u'.'), u'.');
    QCOMPARE(once, text);
    QCOMPARE(NumberText::format(NumberText::parse(once, u'.'), u'.'), once);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"

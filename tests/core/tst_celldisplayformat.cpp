/*
 * Checks CellDisplayFormat::apply. It shows a cell's text through a printf-like format when the
 * trimmed text reads as a number under the given decimal separator, and otherwise returns the text
 * as typed. The rows cover %g and %.2f output, exponents, half-up rounding with carry, a tiny
 * negative that loses its sign, and texts or formats that apply leaves alone.
 */
#include "core/celldisplayformat.h"

#include <QTest>

class TestCellDisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void apply_data();
    void apply();
    void commaLocale();
};

void TestCellDisplayFormat::apply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");

    // %g drops leading and trailing zeros. %.2f pads or rounds to exactly two decimals.
    const QString g = u"%g"_qs;
    const QString f2 = u"%.2f"_qs;
    QTest::newRow("leading zeros general") << u"007"_qs << g << u"7"_qs;
    QTest::newRow("trailing zero general") << u"2.50"_qs << g << u"2.5"_qs;
    QTest::newRow("integer two decimals") << u"12"_qs << f2 << u"12.00"_qs;
    QTest::newRow("footer zero") << u"0"_qs << f2 << u"0.00"_qs;
    QTest::newRow("amount") << u"7"_qs << f2 << u"7.00"_qs;
    QTest::newRow("exponent general") << u"1.5E3"_qs << g << u"1500"_qs;
    QTest::newRow("exponent two decimals") << u"2.5e-1"_qs << f2 << u"0.25"_qs;
    // Blanks around a number are dropped, but a text made only of blanks is kept as typed.
    QTest::newRow("spaces and sign") << u"  -3.456 "_qs << f2 << u"-3.46"_qs;
    // Rounded half up on the decimal digits, as the capitals of 4.995 read 伍圆整.
    QTest::newRow("half up") << u"4.995"_qs << f2 << u"5.00"_qs;
    QTest::newRow("half up carry") << u"99.995"_qs << f2 << u"100.00"_qs;
    QTest::newRow("below half") << u"0.004"_qs << f2 << u"0.00"_qs;
    QTest::newRow("tiny negative has no sign") << u"-0.001"_qs << f2 << u"0.00"_qs;
    QTest::newRow("small half up") << u"0.005"_qs << f2 << u"0.01"_qs;
    QTest::newRow("large") << u"123456789012"_qs << f2 << u"123456789012.00"_qs;
    QTest::newRow("one decimal format") << u"2"_qs << u"%.1f"_qs << u"2.0"_qs;
    QTest::newRow("text as typed") << u"abc"_qs << f2 << u"abc"_qs;
    QTest::newRow("chinese as typed") << u"纸张"_qs << g << u"纸张"_qs;
    QTest::newRow("number and unit as typed") << u"3x"_qs << f2 << u"3x"_qs;
    QTest::newRow("two points as typed") << u"1.2.3"_qs << g << u"1.2.3"_qs;
    // With '.' as the decimal separator a comma is not accepted at all, so 1,234 stays text.
    QTest::newRow("thousands separator as typed") << u"1,234"_qs << f2 << u"1,234"_qs;
    QTest::newRow("empty") << QString() << f2 << QString();
    QTest::newRow("blank") << u"  "_qs << g << u"  "_qs;
    QTest::newRow("lone point") << u"."_qs << f2 << u"."_qs;
    // apply does not handle %d, so even a valid number comes back unchanged.
    QTest::newRow("unknown format") << u"2.50"_qs << u"%d"_qs << u"2.50"_qs;
}

void TestCellDisplayFormat::apply()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    // Every row passes '.' as the decimal separator; commaLocale covers ','.
    QCOMPARE(CellDisplayFormat::apply(text, format, u'.'), shown);
}

void TestCellDisplayFormat::commaLocale()
{
    // With a comma as the locale's decimal separator, "2,5" is the number and "2.5" is text.
    QCOMPARE(CellDisplayFormat::apply(u"2,5"_qs, u"%.2f"_qs, u','), u"2,50"_qs);
    QCOMPARE(CellDisplayFormat::apply(u"2,50"_qs, u"%g"_qs, u','), u"2,5"_qs);
    QCOMPARE(CellDisplayFormat::apply(u"2.5"_qs, u"%.2f"_qs, u','), u"2.5"_qs);
}

// QTEST_GUILESS_MAIN creates a core application without GUI support before running the tests.
QTEST_GUILESS_MAIN(TestCellDisplayFormat)
#include "tst_celldisplayformat.moc"

/*
 * Checks LenientNumber::read, which pulls a number out of loosely typed text using the given
 * decimal and thousands separators. Text without digits reads 0, currency signs and thousands
 * separators are dropped, parentheses make the number negative, and reading stops at trailing
 * text. Shapes such as two points or a trailing minus give std::nullopt.
 */
#include "core/lenientnumber.h"

#include <QTest>

#include <optional>

// Lets std::optional<double> serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<double>)

class TestLenientNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void readWithCommaDecimals();
};

void TestLenientNumber::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> nothing;
    QTest::newRow("plain") << u"12.5"_qs << std::optional(12.5);
    QTest::newRow("empty is zero") << QString() << std::optional(0.0);
    QTest::newRow("letters only are zero") << u"abc"_qs << std::optional(0.0);
    QTest::newRow("lone minus is zero") << u"-"_qs << std::optional(0.0);
    QTest::newRow("parentheses are negative") << u"(5)"_qs << std::optional(-5.0);
    QTest::newRow("minus") << u"-7"_qs << std::optional(-7.0);
    QTest::newRow("minus among leading text") << u"RMB -7"_qs << std::optional(-7.0);
    QTest::newRow("currency sign dropped") << u"¥12"_qs << std::optional(12.0);
    QTest::newRow("thousands separators dropped") << u"1,234,567.5"_qs << std::optional(1234567.5);
    QTest::newRow("stops at text") << u"12元"_qs << std::optional(12.0);
    QTest::newRow("exponent") << u"1.5E2"_qs << std::optional(150.0);
    QTest::newRow("two points add nothing") << u"1.2.3"_qs << nothing;
    QTest::newRow("trailing minus adds nothing") << u"5-"_qs << nothing;
    QTest::newRow("leading point") << u".5"_qs << std::optional(0.5);
}

void TestLenientNumber::read()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    // Every row uses '.' as the decimal separator and ',' as the thousands separator.
    QCOMPARE(LenientNumber::read(text, u'.', u','), expected);
}

void TestLenientNumber::readWithCommaDecimals()
{
    // With the separators swapped, the same rules read 1.234,5 as 1234.5.
    QCOMPARE(LenientNumber::read(u"1.234,5"_qs, u',', u'.'), std::optional(1234.5));
}

QTEST_APPLESS_MAIN(TestLenientNumber)
#include "tst_lenientnumber.moc"

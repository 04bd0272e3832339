/*
 * Exercises DisplayFormat, which turns a stored value into text through a printf-style pattern or
 * leaves it as the grid shows it without one, and TextExpression::parse, which splits a text
 * object into literal runs and bracketed dataset."field" references. Formatting is checked under
 * the C locale except for currency, which takes symbol and grouping from the locale passed in.
 * Values that are not numbers and invalid patterns print as their original text; malformed
 * references yield one error each and stay in the output as literal text.
 */
#include "report/displayformat.h"
#include "report/textexpression.h"

#include <QLocale>
#include <QTest>

using report::DisplayFormat;
using report::TextExpression;

class TestExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void currencyFollowsLocale_data();
    void currencyFollowsLocale();
    void parses_data();
    void parses();
    void reportsBadExpressions_data();
    void reportsBadExpressions();
};

void TestExpression::formats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // Text values are parsed as numbers first; the double 1234567.891 prints with no thousands
    // separator.
    QTest::newRow("f text") << u"%2.2f"_qs << QVariant(u"12.5"_qs) << u"12.50"_qs;
    QTest::newRow("f double") << u"%2.2f"_qs << QVariant(1234567.891) << u"1234567.89"_qs;
    QTest::newRow("f no grouping, no sign loss") << u"%2.2f"_qs << QVariant(-0.5) << u"-0.50"_qs;
    QTest::newRow("f int") << u"%2.2f"_qs << QVariant(3) << u"3.00"_qs;
    QTest::newRow("f blanks around") << u"%2.2f"_qs << QVariant(u" 7 "_qs) << u"7.00"_qs;
    QTest::newRow("f cuts decimals") << u"%2.2f"_qs << QVariant(u"3.14159"_qs) << u"3.14"_qs;
    // Text that does not parse as a number prints unchanged rather than as 0.
    QTest::newRow("f not a number") << u"%2.2f"_qs << QVariant(u"约10"_qs) << u"约10"_qs;
    QTest::newRow("f empty") << u"%2.2f"_qs << QVariant(u""_qs) << u""_qs;
    // A null QVariant and an empty string both print as empty.
    QTest::newRow("f null") << u"%2.2f"_qs << QVariant() << u""_qs;
    // Width 8 pads on the left: 2.25 rounds to 2.3, three characters, plus five spaces.
    QTest::newRow("f width pads") << u"%8.1f"_qs << QVariant(2.25) << u"     2.3"_qs;
    // The tests run under LC_ALL=C: the C locale has no currency symbol and no grouping.
    QTest::newRow("m C locale") << u"%2.2m"_qs << QVariant(u"1234.5"_qs) << u"1234.50"_qs;
    QTest::newRow("m not a number") << u"%2.2m"_qs << QVariant(u"壹佰"_qs) << u"壹佰"_qs;
    QTest::newRow("none keeps text") << QString() << QVariant(u"12.5000"_qs) << u"12.5000"_qs;
    // An invalid pattern falls back to the value's plain text, so 1.5 still prints.
    QTest::newRow("bad pattern prints text") << u"%q"_qs << QVariant(1.5) << u"1.5"_qs;

    // Without a format a number prints as the grid shows it: general form, 15 digits.
    QTest::newRow("none large") << QString() << QVariant(1000000.0) << u"1000000"_qs;
    // Fifteen significant digits print plainly; 1e15 needs sixteen and switches to exponent form,
    // 0.00001 becomes 1E-5 while 0.0001 stays plain, and 0.1 + 0.2, stored as 0.30000000000000004,
    // rounds back to 0.3.
    QTest::newRow("none 15 digits") << QString() << QVariant(123456789012345.0)
                                    << u"123456789012345"_qs;
    QTest::newRow("none beyond 15 digits") << QString() << QVariant(1e15) << u"1E15"_qs;
    QTest::newRow("none tiny") << QString() << QVariant(0.00001) << u"1E-5"_qs;
    QTest::newRow("none small") << QString() << QVariant(0.0001) << u"0.0001"_qs;
    QTest::newRow("none sum noise") << QString() << QVariant(0.1 + 0.2) << u"0.3"_qs;
    QTest::newRow("none negative zero") << QString() << QVariant(-0.0) << u"0"_qs;
    QTest::newRow("none whole number") << QString() << QVariant(qlonglong(42)) << u"42"_qs;
    // Fixed forms round half up on the grid's digits: the double 4.995 lies just below 4.995.
    QTest::newRow("f half up") << u"%2.2f"_qs << QVariant(4.995) << u"5.00"_qs;
    // The text 4.995 rounds the same way, and exponent forms in text such as 1e3 and 2.5E2 are
    // read as numbers.
    QTest::newRow("f half up text") << u"%2.2f"_qs << QVariant(u"4.995"_qs) << u"5.00"_qs;
    QTest::newRow("f exponent text") << u"%2.2f"_qs << QVariant(u"1e3"_qs) << u"1000.00"_qs;
    QTest::newRow("f exponent upper") << u"%2.2f"_qs << QVariant(u"2.5E2"_qs) << u"250.00"_qs;
    // Comma-grouped text is not read as a number and prints unchanged.
    QTest::newRow("f grouped text is text") << u"%2.2f"_qs << QVariant(u"1,000"_qs) << u"1,000"_qs;
    QTest::newRow("f large") << u"%2.2f"_qs << QVariant(1e20) << u"100000000000000000000.00"_qs;
    QTest::newRow("f tiny") << u"%2.2f"_qs << QVariant(1e-20) << u"0.00"_qs;
    // A value that rounds to zero drops its minus sign, while -0.005 rounds away from zero to
    // -0.01.
    QTest::newRow("f negative zero") << u"%2.2f"_qs << QVariant(-0.001) << u"0.00"_qs;
    QTest::newRow("f negative zero text") << u"%2.2f"_qs << QVariant(u"-0.004"_qs) << u"0.00"_qs;
    QTest::newRow("f negative rounds away") << u"%2.2f"_qs << QVariant(-0.005) << u"-0.01"_qs;
    // %d rounds to a whole number, 2.5 giving 3, and keeps every digit beyond the 64-bit integer
    // range.
    QTest::newRow("d") << u"%d"_qs << QVariant(2.5) << u"3"_qs;
    QTest::newRow("d beyond 64 bits") << u"%d"_qs << QVariant(1e19) << u"10000000000000000000"_qs;
    QTest::newRow("d far beyond 64 bits") << u"%d"_qs << QVariant(-9.5e20)
                                          << u"-950000000000000000000"_qs;
    QTest::newRow("d negative zero") << u"%d"_qs << QVariant(-0.4) << u"0"_qs;
    // The n conversion groups thousands with commas even though the C locale is passed, unlike m
    // under the same locale.
    QTest::newRow("n grouping") << u"%2.2n"_qs << QVariant(1234567.5) << u"1,234,567.50"_qs;
    QTest::newRow("n negative") << u"%2.2n"_qs << QVariant(-1234.5) << u"-1,234.50"_qs;
    QTest::newRow("n short") << u"%2.2n"_qs << QVariant(123.0) << u"123.00"_qs;
    QTest::newRow("m negative zero") << u"%2.2m"_qs << QVariant(-0.001) << u"0.00"_qs;
    QTest::newRow("m large") << u"%2.2m"_qs << QVariant(u"999999999999.99"_qs)
                             << u"999999999999.99"_qs;
    QTest::newRow("e negative zero") << u"%2.2e"_qs << QVariant(-0.0) << u"0.00e+00"_qs;
    // 1e400 overflows a double, so it is treated as text, not as infinity.
    QTest::newRow("f infinity is text") << u"%2.2f"_qs << QVariant(u"1e400"_qs) << u"1e400"_qs;
}

void TestExpression::formats()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // QLocale::c() is passed explicitly, so the result does not depend on the machine's locale.
    QCOMPARE(DisplayFormat(pattern).format(value, QLocale::c()), expected);
}

void TestExpression::currencyFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const QLocale china(QLocale::Chinese, QLocale::China);
    // Under zh_CN the currency form adds the yuan sign and comma grouping; 0.456 rounds to 0.46
    // and -0.001 to an unsigned 0.00.
    QTest::newRow("zh_CN") << china << QVariant(u"1234.5"_qs) << u"¥1,234.50"_qs;
    QTest::newRow("zh_CN small") << china << QVariant(0.456) << u"¥0.46"_qs;
    QTest::newRow("zh_CN negative zero") << china << QVariant(-0.001) << u"¥0.00"_qs;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QVariant(123.0) << u"$123.00"_qs;
}

void TestExpression::currencyFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // currency(2) builds a two-decimal currency format without a pattern string.
    QCOMPARE(DisplayFormat::currency(2).format(value, locale), expected);
}

void TestExpression::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces"); // literal text, or "{dataset|field}"

    QTest::newRow("literal") << u"顾客名称："_qs << QStringList{u"顾客名称："_qs};
    // A reference is [dataset."field"]: the dataset name unquoted, the field name in double
    // quotes.
    QTest::newRow("field") << u"[frxDBDataset1.\"项目\"]"_qs
                           << QStringList{u"{frxDBDataset1|项目}"_qs};
    QTest::newRow("mixed") << u"合计 [ds.\"金额\"] 元"_qs
                           << QStringList{u"合计 "_qs, u"{ds|金额}"_qs, u" 元"_qs};
    // Blanks between tokens are dropped but blanks inside the quotes are kept, and a ] inside the
    // quotes does not end the reference.
    QTest::newRow("blanks inside") << u"[ ds . \"a b\" ]"_qs << QStringList{u"{ds|a b}"_qs};
    QTest::newRow("bracket in name") << u"[ds.\"a]b\"]"_qs << QStringList{u"{ds|a]b}"_qs};
    // Adjacent references give two segments with no empty literal between them; empty text gives
    // no segments at all.
    QTest::newRow("two fields") << u"[a.\"x\"][b.\"y\"]"_qs
                                << QStringList{u"{a|x}"_qs, u"{b|y}"_qs};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestExpression::parses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    const TextExpression expression = TextExpression::parse(text);
    QVERIFY2(expression.errors().isEmpty(), qPrintable(expression.errors().join(u'\n')));
    QStringList actual;
    for (const TextExpression::Segment &segment : expression.segments()) {
        // Fields are encoded as {dataset|field} and literals by their text, so one list comparison
        // checks both kinds and their order.
        actual.append(segment.isField ? u"{%1|%2}"_qs.arg(segment.dataset, segment.field)
                                      : segment.text);
    }
    QCOMPARE(actual, pieces);
}

void TestExpression::reportsBadExpressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed"); // the literal text kept in place of the bad piece

    QTest::newRow("unterminated") << u"a [ds.\"x\""_qs << u"a [ds.\"x\""_qs;
    QTest::newRow("no quotes") << u"[ds.x]"_qs << u"[ds.x]"_qs;
    // The literal after the bad reference, " b", must survive in the output as well.
    QTest::newRow("no dataset") << u"[.\"x\"] b"_qs << u"[.\"x\"] b"_qs;
    QTest::newRow("empty field") << u"[ds.\"\"]"_qs << u"[ds.\"\"]"_qs;
    QTest::newRow("empty brackets") << u"[]"_qs << u"[]"_qs;
    QTest::newRow("trailing junk") << u"[ds.\"x\" + 1]"_qs << u"[ds.\"x\" + 1]"_qs;
}

void TestExpression::reportsBadExpressions()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    const TextExpression expression = TextExpression::parse(text);
    // Each bad text yields exactly one error and no field, and joining the segments' text rebuilds
    // the input, so the bad piece prints as written.
    QCOMPARE(expression.errors().size(), 1);
    QVERIFY(!expression.hasFields());
    QString literal;
    for (const TextExpression::Segment &segment : expression.segments())
        literal += segment.text;
    QCOMPARE(literal, printed);
}

// No painting happens here, so QTEST_GUILESS_MAIN runs with a core application only.
QTEST_GUILESS_MAIN(TestExpression)
#include "tst_expression.moc"

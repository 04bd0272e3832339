/*
 * Checks the two receipt functions usable inside text expressions: digit, which places one digit
 * of an amount in a named box from 亿 down to 分 with an optional currency symbol in the box above
 * the highest digit, and capitals, which writes the amount in Chinese capital numerals.
 * TextExpression::parse must recognise calls to them, keep their field and arguments, and reduce a
 * malformed call to one error plus its original text. LayoutEngine::prepare then runs them over a
 * MemoryDataset, printing one object per box and collecting one error per object when a value
 * cannot be used.
 */
#include "memorydataset.h"

#include "report/expressionfunction.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/textexpression.h"

#include "core/error.h"

#include <QTest>

using namespace report;

class TestExpressionFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitBoxes_data();
    void digitBoxes();
    void capitals_data();
    void capitals();
    void parsesCalls_data();
    void parsesCalls();
    void badCallsAreCollected_data();
    void badCallsAreCollected();
    void reportPrintsDigitBoxes();
    void valueErrorsAreCollected();
};

// The eleven boxes 亿 .. 分 of an amount, "." for an empty box.
static QString boxes(const QVariant &amount, const QString &symbol)
{
    QString row;
    // Each box is followed by |, so 12345.67 with ￥ gives .|.|.|￥|1|2|3|4|5|6|7|.
    for (const QString &place : ExpressionFunction::places()) {
        const QString digit = ExpressionFunction::digit(amount, place, symbol);
        row += digit.isEmpty() ? u"."_qs : digit;
        row += u'|';
    }
    return row;
}

void TestExpressionFunctions::digitBoxes_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("expected"); // 亿|千万|百万|十万|万|千|百|十|元|角|分|

    // The highest digit 1 falls in the 万 box and the symbol in 十万 just above it; text and double
    // give the same row.
    QTest::newRow("12345.67 text") << QVariant(u"12345.67"_qs) << u"￥"_qs
                                   << u".|.|.|￥|1|2|3|4|5|6|7|"_qs;
    QTest::newRow("12345.67 double") << QVariant(12345.67) << u"￥"_qs
                                     << u".|.|.|￥|1|2|3|4|5|6|7|"_qs;
    // A whole amount still fills 角 and 分 with zeros.
    QTest::newRow("whole amount has zero jiao and fen") << QVariant(100) << u"￥"_qs
                                                        << u".|.|.|.|.|￥|1|0|0|0|0|"_qs;
    // Below one yuan the 元 box shows 0 and the symbol moves up into 十.
    QTest::newRow("below one yuan keeps the 元 zero") << QVariant(u"0.5"_qs) << u"￥"_qs
                                                     << u".|.|.|.|.|.|.|￥|0|5|0|"_qs;
    QTest::newRow("zero") << QVariant(u"0"_qs) << u"￥"_qs << u".|.|.|.|.|.|.|￥|0|0|0|"_qs;
    // Rounded half away from zero to the fen, like the capitals.
    QTest::newRow("rounds up to the next yuan") << QVariant(u"9.995"_qs) << u"￥"_qs
                                                << u".|.|.|.|.|.|￥|1|0|0|0|"_qs;
    // 9.995 rounds to 10.00, adding a digit in 十; the double 1.005, stored just below 1.005, still
    // rounds to 1.01, and an empty symbol leaves its box empty just as a null one does.
    QTest::newRow("double 1.005 counts as written") << QVariant(1.005) << u""_qs
                                                    << u".|.|.|.|.|.|.|.|1|0|1|"_qs;
    QTest::newRow("no symbol leaves the box empty") << QVariant(u"12.3"_qs) << QString()
                                                    << u".|.|.|.|.|.|.|1|2|3|0|"_qs;
    // Nine integer digits fill every box from 亿, leaving none for the symbol.
    QTest::newRow("fills the 亿 box") << QVariant(u"987654321"_qs) << u"￥"_qs
                                     << u"9|8|7|6|5|4|3|2|1|0|0|"_qs;
    // A negative amount puts the minus sign together with the symbol in one box.
    QTest::newRow("negative") << QVariant(u"-12.5"_qs) << u"￥"_qs
                              << u".|.|.|.|.|.|-￥|1|2|5|0|"_qs;
    // Text holding only a blank counts as no value, so all eleven boxes are empty.
    QTest::newRow("empty value leaves all boxes empty") << QVariant(u" "_qs) << u"￥"_qs
                                                        << u".|.|.|.|.|.|.|.|.|.|.|"_qs;
}

void TestExpressionFunctions::digitBoxes()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, symbol);
    QFETCH(QString, expected);
    QCOMPARE(boxes(amount, symbol), expected);
}

void TestExpressionFunctions::capitals_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QVariant(u"12345.67"_qs) << u"壹萬贰仟叁佰肆拾伍圆陆角柒分"_qs;
    // A whole amount ends in 整 with no 角 or 分; an empty value gives empty text.
    QTest::newRow("double") << QVariant(100.0) << u"壹佰圆整"_qs;
    QTest::newRow("empty") << QVariant(QString()) << QString();
}

void TestExpressionFunctions::capitals()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, expected);
    QCOMPARE(ExpressionFunction::capitals(amount), expected);
}

void TestExpressionFunctions::parsesCalls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("digit with symbol") << u"[digit(frxDBDataset1.\"小写金额\", \"万\", \"￥\")]"_qs
                                       << u"digit"_qs << u"小写金额"_qs
                                       << QStringList{u"万"_qs, u"￥"_qs};
    // Blanks around tokens are allowed, the name may be upper case, and a comma inside the quoted
    // field name stays part of the name.
    QTest::newRow("digit, blanks, upper case") << u"[ DIGIT ( ds . \"a, b\" ,\"分\" ) ]"_qs
                                               << u"digit"_qs << u"a, b"_qs
                                               << QStringList{u"分"_qs};
    QTest::newRow("capitals") << u"[capitals(frxDBDataset1.\"小写金额\")]"_qs << u"capitals"_qs
                              << u"小写金额"_qs << QStringList{};
}

void TestExpressionFunctions::parsesCalls()
{
    QFETCH(QString, text);
    QFETCH(QString, function);
    QFETCH(QString, field);
    QFETCH(QStringList, arguments);
    // The literal prefix makes each call come out as the second of exactly two segments.
    const TextExpression expression = TextExpression::parse(u"合计 "_qs + text);
    QVERIFY2(expression.errors().isEmpty(), qPrintable(expression.errors().join(u'\n')));
    QCOMPARE(expression.segments().size(), 2);
    const TextExpression::Segment &call = expression.segments().last();
    QVERIFY(call.isFunction());
    // A call is a function segment, not a plain field, yet still makes hasFields true; the name is
    // stored in lower case and the text keeps the call as written.
    QVERIFY(!call.isField);
    QVERIFY(expression.hasFields());
    QCOMPARE(call.function, function);
    QCOMPARE(call.field, field);
    QCOMPARE(call.arguments, arguments);
    QCOMPARE(call.text, text);
}

void TestExpressionFunctions::badCallsAreCollected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions"); // a word the error line must contain

    // Each bad call must give one error naming the offending part: an unknown function, a place
    // not among the eleven boxes, a missing or unquoted place, a literal where a field is needed,
    // an extra argument, or the missing ).
    QTest::newRow("unknown function") << u"[sum(ds.\"金额\")]"_qs << u"sum"_qs;
    QTest::newRow("bad place") << u"[digit(ds.\"金额\", \"百亿\")]"_qs << u"百亿"_qs;
    QTest::newRow("no place") << u"[digit(ds.\"金额\")]"_qs << u"digit"_qs;
    QTest::newRow("unquoted place") << u"[digit(ds.\"金额\", 万)]"_qs << u"万"_qs;
    QTest::newRow("no field") << u"[capitals(\"123\")]"_qs << u"capitals"_qs;
    QTest::newRow("extra argument") << u"[capitals(ds.\"金额\", \"x\")]"_qs << u"capitals"_qs;
    QTest::newRow("missing parenthesis") << u"[digit(ds.\"金额\", \"万\"]"_qs << u")"_qs;
}

void TestExpressionFunctions::badCallsAreCollected()
{
    QFETCH(QString, text);
    QFETCH(QString, mentions);
    const TextExpression expression = TextExpression::parse(text);
    QCOMPARE(expression.errors().size(), 1);
    QVERIFY2(expression.errors().first().contains(mentions), qPrintable(expression.errors().first()));
    QVERIFY(!expression.hasFields());
    QCOMPARE(expression.segments().size(), 1);
    // The whole bad call becomes one literal segment, so it prints as written and no field is
    // read.
    QCOMPARE(expression.segments().first().text, text); // kept as written
}

// One text object per box along a band, as on a receipt with pre-printed digit boxes.
static Report digitBoxReport(const QString &symbolArgument)
{
    Report report;
    report.setMainDatasetName(u"frxDBDataset1"_qs);
    Page page;
    Band band;
    band.type = BandType::ReportTitle;
    band.height = 20;
    const QStringList places = ExpressionFunction::places();
    for (int i = 0; i < places.size(); ++i) {
        // Box i is 5 mm wide at x = 5 i, so eleven boxes span 55 mm; symbolArgument is pasted
        // verbatim after the place, and an empty one adds no symbol argument.
        band.objects.append(ReportObject::makeText(
            u"Box%1"_qs.arg(i), QRectF(5.0 * i, 0, 5, 5),
            u"[digit(frxDBDataset1.\"小写金额\", \"%1\"%2)]"_qs.arg(places[i], symbolArgument)));
    }
    // The capitals object sits below the boxes at y = 10, after a literal prefix.
    band.objects.append(ReportObject::makeText(
        u"Capitals"_qs, QRectF(0, 10, 150, 5), u"大写：[capitals(frxDBDataset1.\"小写金额\")]"_qs));
    page.bands.append(band);
    report.addPage(page);
    return report;
}

void TestExpressionFunctions::reportPrintsDigitBoxes()
{
    // Only column 16 of the row is filled; the expected output shows that it is the field both
    // functions read.
    MemoryDataset dataset(u"frxDBDataset1"_qs, receiptFields());
    QVariantList row(receiptFields().size());
    row[16] = u"12345.67"_qs;
    dataset.appendRow(row);
    const PreparedReport prepared = LayoutEngine::prepare(digitBoxReport(u", \"￥\""_qs), &dataset);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    QCOMPARE(prepared.pages.size(), 1);
    // Texts are collected in object order, eleven boxes then the capitals line; box 4, 万, is
    // designed at x = 5 × 4 = 20 and lands at 30 on the page.
    QStringList printed;
    for (const PreparedItem &item : prepared.pages.first().items)
        printed.append(item.text);
    // 亿 千万 百万 empty, ￥ in 十万, then 1 (万) .. 7 (分).
    QCOMPARE(printed, (QStringList{QString(), QString(), QString(), u"￥"_qs, u"1"_qs, u"2"_qs,
                                   u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs,
                                   u"大写：壹萬贰仟叁佰肆拾伍圆陆角柒分"_qs}));
    // Each digit sits in its own box: 万 is the fifth box, 5 mm wide, inside the 10 mm margin.
    QCOMPARE(prepared.pages.first().items.at(4).rect, QRectF(30, 10, 5, 5));
}

void TestExpressionFunctions::valueErrorsAreCollected()
{
    MemoryDataset dataset(u"frxDBDataset1"_qs, receiptFields());
    QVariantList row(receiptFields().size());
    row[16] = u"约一百"_qs;
    dataset.appendRow(row);
    dataset.appendRow(row);
    // Two rows carry the same unusable amount, prepared without a symbol.
    const PreparedReport prepared = LayoutEngine::prepare(digitBoxReport(QString()), &dataset);
    // One line per object, not repeated per row; the boxes print empty.
    QCOMPARE(prepared.errors.size(), ExpressionFunction::places().size() + 1);
    // Expected errors are 11 boxes + 1 capitals = 12, once per object though two rows were read,
    // and each must quote the bad value.
    for (const QString &error : prepared.errors)
        QVERIFY2(error.contains(u"约一百"_qs), qPrintable(error));
    QCOMPARE(prepared.pages.size(), 1);
    // Failed boxes print empty and the capitals object keeps only its literal prefix.
    for (const PreparedItem &item : prepared.pages.first().items)
        QVERIFY(item.text.isEmpty() || item.text == u"大写："_qs);

    // An amount beyond the 亿 box is an error rather than a cut-off number.
    MemoryDataset large(u"frxDBDataset1"_qs, receiptFields());
    // 1234567890 has ten integer digits, one more than the nine places from 亿 to 元, so it must
    // raise an error naming 亿.
    row[16] = u"1234567890"_qs;
    large.appendRow(row);
    const PreparedReport tooLarge = LayoutEngine::prepare(digitBoxReport(QString()), &large);
    QVERIFY(!tooLarge.errors.isEmpty());
    QVERIFY2(tooLarge.errors.first().contains(u"亿"_qs), qPrintable(tooLarge.errors.first()));
}

// Preparing a report draws nothing, so a core application is enough here.
QTEST_GUILESS_MAIN(TestExpressionFunctions)
#include "tst_expressionfunctions.moc"

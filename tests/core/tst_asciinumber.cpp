#include "core/asciinumber.h"
#include "core/numbertext.h"

#include <QTest>

// What a Chinese input method types into 数量 and 单价 becomes the number it looks like; what is
// still no number after that stays as typed, so that the number rules refuse it by its own text.
class TestAsciiNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("ascii");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("full-width digits") << u"２"_qs << QChar(u'.') << u"2"_qs << true;
        QTest::newRow("full-width price") << u"８９．９"_qs << QChar(u'.') << u"89.9"_qs << true;
        QTest::newRow("ideographic full stop") << u"３。５"_qs << QChar(u'.') << u"3.5"_qs << true;
        QTest::newRow("full stop under a comma locale") << u"３。５"_qs << QChar(u',') << u"3,5"_qs << true;
        QTest::newRow("signs") << u"－１２"_qs << QChar(u'.') << u"-12"_qs << true;
        QTest::newRow("minus sign") << u"−1.5"_qs << QChar(u'.') << u"-1.5"_qs << true;
        QTest::newRow("plus") << u"＋７"_qs << QChar(u'.') << u"+7"_qs << true;
        QTest::newRow("exponent") << u"１Ｅ３"_qs << QChar(u'.') << u"1E3"_qs << true;
        QTest::newRow("ideographic space") << u"\u3000５\u3000"_qs << QChar(u'.') << u" 5 "_qs << true;
        QTest::newRow("mixed widths") << u"1２.５0"_qs << QChar(u'.') << u"12.50"_qs << true;
        QTest::newRow("ascii untouched") << u"3.25"_qs << QChar(u'.') << u"3.25"_qs << true;
        // Still no number: the digits turn, the rest stays for the message.
        QTest::newRow("letters stay") << u"３ｘ"_qs << QChar(u'.') << u"3ｘ"_qs << false;
        QTest::newRow("chinese numeral stays") << u"三"_qs << QChar(u'.') << u"三"_qs << false;
        QTest::newRow("two stops") << u"１。２。３"_qs << QChar(u'.') << u"1.2.3"_qs << false;
        QTest::newRow("empty") << QString() << QChar(u'.') << QString() << false;
    }
    void fromInput()
    {
        QFETCH(QString, typed);
        QFETCH(QChar, separator);
        QFETCH(QString, ascii);
        QFETCH(bool, isNumber);
        const QString result = AsciiNumber::fromInput(typed, separator);
        QCOMPARE(result, ascii);
        long double value = 0;
        QCOMPARE(NumberText::tryParse(result, &value, separator), isNumber);
    }
};

QTEST_GUILESS_MAIN(TestAsciiNumber)
#include "tst_asciinumber.moc"

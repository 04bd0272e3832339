#include "form/continuousform.h"
#include "form/formpaper.h"

#include <QTest>

using namespace report;

// Continuous-form lengths against the printer's 1/6-inch line step.
class TestContinuousForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lengths_data();
    void lengths();
    void catalogueLengthsAreWholeSteps();
};

void TestContinuousForm::lengths_data()
{
    QTest::addColumn<QSizeF>("sheet");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<double>("nearest");
    QTest::newRow("三等分 as labelled") << QSizeF(241, 93.13) << false << 93.1333;
    QTest::newRow("三等分 in round mm") << QSizeF(241, 93) << true << 93.1333;   // 0.13 mm a form
    QTest::newRow("二等分 in round mm") << QSizeF(241, 140) << true << 139.7;
    QTest::newRow("一联 in round mm") << QSizeF(241, 280) << true << 279.4;
    QTest::newRow("15 in wide, 11 in long") << QSizeF(381, 279.4) << false << 279.4;
    QTest::newRow("cut form width") << QSizeF(210, 93) << false << 93.1333;      // not continuous
    QTest::newRow("A4") << QSizeF(210, 297) << false << 296.3333;
}

void TestContinuousForm::lengths()
{
    QFETCH(QSizeF, sheet);
    QFETCH(bool, flagged);
    QFETCH(double, nearest);
    const QString warning = ContinuousForm::lengthWarning(sheet);
    QCOMPARE(!warning.isEmpty(), flagged);
    QVERIFY(std::abs(ContinuousForm::nearestLength(sheet.height()) - nearest) < 0.001);
    if (flagged)
        QVERIFY2(warning.contains(QString::number(nearest, 'f', 2) + QStringLiteral(" mm")), qPrintable(warning));
}

void TestContinuousForm::catalogueLengthsAreWholeSteps()
{
    // Every continuous form the catalogue offers by its real length is a whole number of steps;
    // the round mm sizes are the cut forms' and are found as themselves.
    int continuous = 0;
    for (const FormPaper &paper : FormPaper::all()) {
        if (paper.name.contains(QStringLiteral("连续纸"))) {
            ++continuous;
            QVERIFY2(ContinuousForm::lengthWarning(paper.size()).isEmpty(), qPrintable(paper.name));
        }
    }
    QCOMPARE(continuous, 6);
    QCOMPARE(FormPaper::all().at(FormPaper::indexOfSize(QSizeF(241, 93))).size(), QSizeF(241, 93));
    QCOMPARE(FormPaper::all().at(FormPaper::indexOfSize(QSizeF(241, 93.1))).size(), QSizeF(241, 93.13));
}

QTEST_GUILESS_MAIN(TestContinuousForm)
#include "tst_continuousform.moc"

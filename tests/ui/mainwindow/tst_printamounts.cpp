// A typed amount from the grid to the printed receipt: the cell as shown, the footer, the
// capitals field, the stored receipt and the text the default template prints all read it the
// same way, or the print is refused naming the row and nothing is stored.

#include "core/error.h"
#include "core/itemgrid.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/preparedreport.h"
#include "store/receiptstore.h"
#include "ui/application.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/mainwindow/mainwindow.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList storedRow(const QString &databasePath, const QString &sql)
{
    QStringList values;
    {
        auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(databasePath);
        if (!db.open())
            qFatal("cannot open the database");
        QSqlQuery query(sql, db);
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
        }
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return values;
}

// The printed texts of the template objects whose text is `expression`, top to bottom.
QStringList printed(const report::Report &layout, const report::PreparedReport &prepared,
                    const QString &expression)
{
    QList<int> ids;
    for (const report::Page &page : layout.pages()) {
        for (const report::Band &band : page.bands) {
            for (const report::ReportObject &object : band.objects) {
                if (object.text == expression)
                    ids << object.id;
            }
        }
    }
    QStringList texts;
    for (const report::PreparedPage &page : prepared.pages) {
        for (const report::PreparedItem &item : page.items) {
            if (ids.contains(item.sourceId))
                texts << item.text;
        }
    }
    return texts;
}

} // namespace

class TestPrintAmounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void typedAmount_data();
    void typedAmount();
};

void TestPrintAmounts::typedAmount_data()
{
    // Row 1 always holds 纸 with the amount 1; the typed amount goes into row 2, 笔.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");    // row 2's amount cell on screen and on paper
    QTest::addColumn<QString>("total");    // the footer on screen, 小写金额 on paper (C locale)
    QTest::addColumn<QString>("stored");   // 小写金额 as stored
    QTest::addColumn<QString>("capitals"); // the capitals field, stored and printed

    QTest::newRow("decimal") << u"12.5"_s << u"12.50"_s << u"13.50"_s << u"13.5"_s
                             << u"壹拾叁圆伍角"_s;
    QTest::newRow("exponent lower") << u"1e3"_s << u"1000.00"_s << u"1001.00"_s << u"1001"_s
                                    << u"壹仟零壹圆整"_s;
    QTest::newRow("exponent upper") << u"1E3"_s << u"1000.00"_s << u"1001.00"_s << u"1001"_s
                                    << u"壹仟零壹圆整"_s;
    QTest::newRow("negative exponent") << u"25e-1"_s << u"2.50"_s << u"3.50"_s << u"3.5"_s
                                       << u"叁圆伍角"_s;
    QTest::newRow("blanks around") << u" 7 "_s << u"7.00"_s << u"8.00"_s << u"8"_s << u"捌圆整"_s;
    // Rounded half up on the typed digits everywhere (the double 4.995 lies just below).
    QTest::newRow("half a fen") << u"4.995"_s << u"5.00"_s << u"6.00"_s << u"5.995"_s
                                << u"陆圆整"_s;
    QTest::newRow("large") << u"1000000"_s << u"1000000.00"_s << u"1000001.00"_s << u"1000001"_s
                           << u"壹佰萬零壹圆整"_s;
    QTest::newRow("blank") << QString() << QString() << u"1.00"_s << u"1"_s << u"壹圆整"_s;
    // Refused: the shown text is the marked cell, as typed.
    QTest::newRow("thousands separator") << u"1,000"_s << u"1,000"_s << QString() << QString()
                                         << QString();
    QTest::newRow("comma decimal") << u"1,5"_s << u"1,5"_s << QString() << QString() << QString();
    QTest::newRow("parentheses") << u"(5)"_s << u"(5)"_s << QString() << QString() << QString();
    QTest::newRow("trailing junk") << u"12abc"_s << u"12abc"_s << QString() << QString()
                                   << QString();
    QTest::newRow("two points") << u"1.2.3"_s << u"1.2.3"_s << QString() << QString() << QString();
    QTest::newRow("word") << u"abc"_s << u"abc"_s << QString() << QString() << QString();
}

void TestPrintAmounts::typedAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, total);
    QFETCH(QString, stored);
    QFETCH(QString, capitals);
    const bool refused = total.isEmpty();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindow form(dir.path() + u'/');
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ItemGrid &grid = form.grid();
    ItemGridView &view = form.gridView();
    grid.setCell(ItemGrid::ItemColumn, 1, u"纸"_s);
    grid.setCell(ItemGrid::AmountColumn, 1, u"1"_s);
    grid.setCell(ItemGrid::ItemColumn, 2, u"笔"_s);

    // Typed into the grid's editor, then the cursor leaves the cell for the row below.
    view.setCurrentCell(ItemGrid::AmountColumn, 2);
    view.setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // opens the editor
    QVERIFY(view.isEditing());
    for (QChar c : typed)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(grid.cell(ItemGrid::AmountColumn, 2), typed);
    QCOMPARE(view.displayText(ItemGrid::AmountColumn, 2), shown);
    QCOMPARE(view.isBadAmount(ItemGrid::AmountColumn, 2), refused);

    report::PreparedReport prepared;
    const report::Report layout = report::defaultReceiptTemplate();
    form.setShowReport([&] { prepared = report::LayoutEngine::prepare(layout, &form.store().dataset()); });
    QString error;
    try {
        form.print();
    } catch (const Error &e) {
        error = e.message();
    }
    const QString db = form.databasePath();
    if (refused) {
        QCOMPARE(error, u"第 2 行的金额“%1”不是数字。请改正这一行的金额后再打印。"_s.arg(typed));
        QCOMPARE(storedRow(db, u"select count(*) from fp"_s), QStringList{u"0"_s});
        QVERIFY(prepared.pages.isEmpty());
        // With PIAOJU_SCREENSHOT_DIR set, the window with its marked cell is saved there.
        const QString shots = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
        if (!shots.isEmpty() && typed == u"12abc")
            form.grab().save(shots + u"/grid-bad-amount.png"_s);
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Screen.
    QCOMPARE(view.displayText(ItemGrid::AmountColumn, ItemGrid::FooterRow), total);
    QCOMPARE(form.capitalsEdit->text(), capitals);
    // Store: the cell as typed, the total unrounded, the capitals as on screen.
    QCOMPARE(storedRow(db, u"select 金额 from xm order by 编号"_s), (QStringList{u"1"_s, typed}));
    QCOMPARE(storedRow(db, u"select 小写金额, 大写金额 from fp"_s), (QStringList{stored, capitals}));
    // Paper.
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(prepared.errors.join(u'\n')));
    QCOMPARE(printed(layout, prepared, u"[frxDBDataset1.\"金额\"]"_s),
             (QStringList{u"1.00"_s, shown.trimmed()}));
    QCOMPARE(printed(layout, prepared, u"[frxDBDataset1.\"小写金额\"]"_s), QStringList{total});
    QCOMPARE(printed(layout, prepared, u"[frxDBDataset1.\"大写金额\"]"_s), QStringList{capitals});
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestPrintAmounts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printamounts.moc"

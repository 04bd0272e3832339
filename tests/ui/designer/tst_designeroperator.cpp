// An operator's session end to end: open the receipt template, click the customer-name field,
// move it 3 mm right and 2 mm down with the keyboard, save with Ctrl+S, and the printed page
// (prepared by the report engine from the saved file) carries the field exactly that much
// further. With PIAOJU_DESIGNER_SHOTS set to a folder, screenshots and the page PNG land there.

#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/reportdesigner.h"

#include "report/dataset.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "report/templatefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace designer;

namespace {

// One stored receipt line with its header, under the 17 field names.
class ReceiptRow : public report::Dataset
{
public:
    // The name used inside the template's field references, such as the customer-name text the
    // test searches for below.
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    // Field order comes from ReportDesigner::receiptFieldNames, so the list in value() must stay
    // in that same order, one value per name.
    QStringList fieldNames() const override { return ReportDesigner::receiptFieldNames(); }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    // A single row; value() ignores its row argument, so any row index reads the same values.
    int rowCount() const override { return 1; }
    // Picks the value by field position from the list below; a position outside 0..16 gives an
    // empty string through QStringList::value rather than failing.
    QVariant value(int, int field) const override
    {
        // Seventeen entries, one per field name; the fifteenth is an empty string, so that field
        // has no text.
        static const QStringList values = {
            QStringLiteral("1"),        QStringLiteral("办公用品"),  QStringLiteral("套"),
            QStringLiteral("2"),        QStringLiteral("50"),        QStringLiteral("100"),
            QStringLiteral("2026-12-12"), QStringLiteral("服务业"), QStringLiteral("No.0001"),
            QStringLiteral("北京泓穆科技有限公司"), QStringLiteral("北京市海淀区"),
            QStringLiteral("壹佰圆整"), QStringLiteral("李四"),      QStringLiteral("王五"),
            QString(),                  QStringLiteral("无"),        QStringLiteral("100")};
        return values.value(field);
    }

private:
    bool m_open = false;
};

// Finds where the engine placed the object with this source id on the first prepared page. The
// first match wins, and a missing page or object gives a null rect, which the test rejects.
QRectF preparedRect(const report::PreparedReport &prepared, int sourceId)
{
    for (const report::PreparedItem &item : prepared.pages.value(0).items) {
        if (item.sourceId == sourceId)
            return item.rect;
    }
    return {};
}

} // namespace

class TestDesignerOperator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moveCustomerNameWithKeyboardAndPrint();
};

// Saves the built-in receipt template to a temporary file and loads it back, so the designer, the
// engine's baseline and the final comparison all start from file contents, as the operator would.
void TestDesignerOperator::moveCustomerNameWithKeyboardAndPrint()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printpf.fr3"));
    report::Report start = report::defaultReceiptTemplate();
    report::saveTemplate(start, path);
    // Empty when the variable is unset, which skips every screenshot and sends the page PNG to the
    // temporary folder.
    const QString shots = qEnvironmentVariable("PIAOJU_DESIGNER_SHOTS");

    ReceiptRow dataset;
    report::Report loaded;
    report::loadTemplate(loaded, path);
    // The printed position before any edit: the final comparison expects the field 3 mm right and
    // 2 mm down from here.
    const report::PreparedReport before = report::LayoutEngine::prepare(loaded, &dataset);
    QVERIFY2(before.errors.isEmpty(), qPrintable(before.errors.join(QLatin1Char('\n'))));

    // The window gets the same dataset and is destroyed by the unique_ptr when the test ends.
    std::unique_ptr<DesignerWindow> window(
        ReportDesigner::createWindow(loaded, path, &dataset, {}));
    window->resize(1400, 950);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->view()->setZoom(1.0);

    // Scans every band of the first page for the exact field text; ids are expected to be
    // positive, so -1 after the scan means the field was not found.
    int customer = -1;
    for (const report::Band &band : window->document()->report().page(0).bands) {
        for (const report::ReportObject &object : band.objects) {
            if (object.text == QStringLiteral("[frxDBDataset1.\"顾客名称\"]"))
                customer = object.id;
        }
    }
    QVERIFY(customer > 0);
    const QRectF original = window->document()->report().object(customer)->geometry;

    // Click it like the operator does, then the arrows: Shift moves by whole millimetres.
    const QPointF centre = window->scene()->objectSceneRect(customer).center();
    // Scrolls the object into view first; otherwise the mapped point could fall outside the
    // viewport and the click would miss.
    window->view()->ensureVisible(window->scene()->objectSceneRect(customer));
    QTest::mouseClick(window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window->view()->mapFromScene(centre));
    // The click alone must select exactly this object, or the arrow keys below would act on
    // something else.
    QCOMPARE(window->scene()->selectedObjectIds(), QList<int>{customer});
    // Each Shift+arrow is a 1 mm step, so three Right and two Down presses give the expected
    // offset of (3, 2) mm.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window->view(), Qt::Key_Right, Qt::ShiftModifier);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(window->view(), Qt::Key_Down, Qt::ShiftModifier);
    const QRectF moved = window->document()->report().object(customer)->geometry;
    QCOMPARE(moved, original.translated(3.0, 2.0));

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window->grab().save(shots + QStringLiteral("/designer-window.png"));
        window->view()->setZoom(2.0);
        window->view()->centerOn(centre);
        window->grab().save(shots + QStringLiteral("/designer-zoom200.png"));
        window->action(QStringLiteral("showData"))->trigger();
        window->grab().save(shots + QStringLiteral("/designer-data.png"));
        window->action(QStringLiteral("showData"))->trigger();
    }

    // Ctrl+S on the view saves; a cleared modified flag confirms the save went through before the
    // file is read back.
    QTest::keyClick(window->view(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->document()->isModified());

    report::Report saved;
    report::loadTemplate(saved, path);
    // The file the designer wrote must load back equal to the document in memory, so saving
    // neither loses nor adds anything.
    QVERIFY(saved == window->document()->report());
    const report::PreparedReport after = report::LayoutEngine::prepare(saved, &dataset);
    QVERIFY(after.errors.isEmpty());
    const QRectF printedBefore = preparedRect(before, customer);
    const QRectF printedAfter = preparedRect(after, customer);
    QVERIFY(!printedBefore.isNull());
    // The engine must print the field exactly where the design moved it: printed at (x, y) before,
    // it is now at (x + 3, y + 2), with the same size.
    QCOMPARE(printedAfter.topLeft(), printedBefore.topLeft() + QPointF(3.0, 2.0));
    QCOMPARE(printedAfter.size(), printedBefore.size());

    const QString png = (shots.isEmpty() ? dir.path() : shots) + QStringLiteral("/page.png");
    // Returns the files written; the first is read back and must be an image wider than 1000
    // pixels.
    const QStringList written = report::ReportExport::toPng(after, png, 150);
    QVERIFY(!written.isEmpty());
    QVERIFY(QImage(written.first()).width() > 1000);

    if (!shots.isEmpty()) {
        // What the operator sees when printpf.fr3 is missing.
        report::Report blank;
        // A report with no pages gets one blank page here, so the designer has a sheet to show.
        ReportDesigner::ensurePage(blank);
        std::unique_ptr<DesignerWindow> empty(
            ReportDesigner::createWindow(blank, path, &dataset, {}));
        empty->resize(1400, 950);
        empty->show();
        QVERIFY(QTest::qWaitForWindowExposed(empty.get()));
        empty->view()->zoomToFitPage();
        empty->grab().save(shots + QStringLiteral("/designer-blank.png"));
    }
}

QTEST_MAIN(TestDesignerOperator)
#include "tst_designeroperator.moc"

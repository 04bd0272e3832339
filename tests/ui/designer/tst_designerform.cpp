// The designer fitted to a real form: bands drawn where the first page prints them, edges that
// snap to the scanned form's rules, a text fitted into a box, objects drawn in place, starting
// layouts for the common form papers and short field labels on the canvas.

#include "memorydataset.h"
#include "mousedrag.h"
#include "pdfwords.h"

#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designitems.h"
#include "ui/designer/designlayout.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/reportdesigner.h"

#include "form/formboxes.h"
#include "form/formpaper.h"
#include "form/startingtemplate.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace designer;

// Registering the type lets QTest::addColumn<report::Report> and QFETCH carry whole templates as
// data rows.
Q_DECLARE_METATYPE(report::Report)

namespace {

// Passes when the two values, in mm, differ by less than 0.005, and otherwise prints both. Each
// argument is evaluated more than once, so pass expressions without side effects.
#define COMPARE_MM(actual, expected)                                                            \
    QVERIFY2(std::abs((actual) - (expected)) < 0.005,                                           \
             qPrintable(QStringLiteral("%1 mm, expected %2 mm").arg(actual).arg(expected)))

// Walks the first page's bands in order, and each band's objects in order, returning the id of the
// first object whose text contains the needle. Because it is a substring match, "顾客名称\"" finds the
// field expression while "顾客名称：" finds the literal label.
int objectWithText(const report::Report &report, const QString &needle)
{
    for (const report::Band &band : report.page(0).bands) {
        for (const report::ReportObject &object : band.objects) {
            if (object.text.contains(needle))
                return object.id;
        }
    }
    // No object on page 0 has the needle in its text.
    return -1;
}

// The default receipt on a 241 × 93 mm form: title and footer overlap on the page.
report::Report defaultOnSmallForm()
{
    report::Report report = report::defaultReceiptTemplate();
    // Only the paper and margins change; the bands keep the heights they had on A4, which is why
    // title and footer end up sharing vertical space.
    report.page(0).paperSize = QSizeF(241, 93);
    report.page(0).margins = QMarginsF(5, 5, 5, 5);
    return report;
}

// The same with narrow top and bottom margins: the receipt's title (48 mm) and footer (36 mm) then
// fit between them on the 93 mm form, as a page must for its receipt to be laid out at all.
report::Report defaultFittingSmallForm()
{
    report::Report report = defaultOnSmallForm();
    // QMarginsF runs left, top, right, bottom, so only top and bottom narrow. 93 − 2 − 2 = 89 mm
    // of printable height then holds the 48 mm title plus the 36 mm footer, which need 84 mm.
    report.page(0).margins = QMarginsF(5, 2, 5, 2);
    return report;
}

// Encodes a blank white image of the given pixel size as PNG bytes in memory. It serves both as
// the scan behind the page and as the picture file that 图片 inserts.
QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A form of two boxes side by side (20..100 and 100..200 mm across, 30..45 mm down) and one
// wide box below (45..60 mm), as its scan's rules.
report::PageBackground scannedForm()
{
    using report::FormRule;
    report::PageBackground background;
    // The pixels are all white, so snapping and box fitting in these tests can only come from the
    // rules list below.
    background.imageData = pngOf(QSize(42, 59));
    // Placement in page mm covers the whole A4 sheet.
    background.placement = QRectF(0, 0, 210, 297);
    background.rotation = 0.8;
    // Each rule gives its direction, its position, and the span it covers. The vertical at 100
    // runs only from 30 to 45, which splits the upper row into two boxes while the row from 45 to
    // 60 stays one box.
    background.rules = {{Qt::Horizontal, 30, 20, 200}, {Qt::Horizontal, 45, 20, 200},
                        {Qt::Horizontal, 60, 20, 200}, {Qt::Vertical, 20, 30, 60},
                        {Qt::Vertical, 100, 30, 45},   {Qt::Vertical, 200, 30, 60}};
    return background;
}

} // namespace

// Each test builds its own window through open(); drag() and at() convert page millimetres into
// viewport pixels of that window.
class TestDesignerForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void objectsSitWhereTheFirstPagePrintsThem_data();
    void objectsSitWhereTheFirstPagePrintsThem();
    void objectsSitWhereThePdfPrintsThem();
    void overlappingBandsStayPickable();
    void drawingInsertsInTheBandUnderThePointer_data();
    void drawingInsertsInTheBandUnderThePointer();
    void escapeCancelsAnInsert();
    void movedEdgeSnapsToTheFormsRules_data();
    void movedEdgeSnapsToTheFormsRules();
    void handleSnapsToARule();
    void doubleClickFitsTextIntoTheBox();
    void fitCommandUsesTheBoxUnderTheText();
    void newOffersFormPapers_data();
    void newOffersFormPapers();
    void pageSetupListsFormPapers();
    void fieldsShowAsShortLabels();
    void fieldsFromTheDockDoNotStack();
    void dragOfSeveralIntoAnotherBandIsOneStep();

private:
    void open(const report::Report &report);
    QPoint at(const QPointF &sceneMm) const;
    void drag(const QPointF &fromMm, const QPointF &toMm, bool checkGuides = false);

    // Holds the template path given to each window, the exported PDF and the logo picture, and is
    // removed with the test object.
    QTemporaryDir m_dir;
    // Owned here: open() deletes the previous window before creating one, and cleanup() deletes
    // the last.
    DesignerWindow *m_window = nullptr;
    // Written only by the callback that drag() hands to mouseDrag, so it holds what that callback
    // last saw during the most recent drag.
    bool m_guidesSeen = false;
};

// Fixes snapping, a 1 mm grid, zoom 1.0 and the window size, so that millimetre-to-pixel mapping
// and grid rounding are the same for every test.
void TestDesignerForm::open(const report::Report &report)
{
    // Deleting the earlier window lets one test call open() twice, as
    // fitCommandUsesTheBoxUnderTheText does. Deleting a null pointer does nothing.
    delete m_window;
    m_window = ReportDesigner::createWindow(report, m_dir.filePath(QStringLiteral("printpf.fr3")),
                                            nullptr, {});
    m_window->scene()->setSnapEnabled(true);
    // With a 1 mm grid, grid snapping lands on whole millimetres, such as the expected (21, 24) in
    // the no-rule row.
    m_window->scene()->setGridStep(1.0);
    m_window->view()->setZoom(1.0);
    m_window->resize(1200, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Key clicks such as Escape are sent to the view, so it needs the focus.
    m_window->view()->setFocus();
}

void TestDesignerForm::cleanup()
{
    if (m_window) {
        // Marking the stack clean leaves no unsaved edits for close() to act on.
        m_window->document()->undoStack()->setClean();
        m_window->close();
    }
    delete m_window;
    m_window = nullptr;
}

QPoint TestDesignerForm::at(const QPointF &sceneMm) const
{
    // Scrolls the point into view with 120-pixel margins first, because mapFromScene gives
    // viewport coordinates that shift with the scroll position.
    m_window->view()->ensureVisible(QRectF(sceneMm, QSizeF(1, 1)), 120, 120);
    return m_window->view()->mapFromScene(sceneMm);
}

void TestDesignerForm::drag(const QPointF &fromMm, const QPointF &toMm, bool checkGuides)
{
    QWidget *viewport = m_window->view()->viewport();
    const QPoint from = at(fromMm);
    // The target is derived from the pixel difference rather than a second at(), so a target
    // outside the viewport does not scroll the view in the middle of the drag and shift the
    // starting point.
    const QPoint to = from + m_window->view()->mapFromScene(toMm)
        - m_window->view()->mapFromScene(fromMm);
    Q_UNUSED(checkGuides);
    // The callback stores whether the scene shows snap guides at that moment; tests read
    // m_guidesSeen after the drag returns.
    mouseDrag(viewport, from, to, 4,
              [this] { m_guidesSeen = !m_window->scene()->snapGuides().isEmpty(); });
}

void TestDesignerForm::objectsSitWhereTheFirstPagePrintsThem_data()
{
    QTest::addColumn<report::Report>("report");
    // The plain A4 receipt, the same receipt on the small form with margins that let it lay out,
    // and the starting layout made for the 241 × 93 paper found by its size.
    QTest::newRow("default receipt") << report::defaultReceiptTemplate();
    QTest::newRow("default receipt on 241 × 93") << defaultFittingSmallForm();
    QTest::newRow("starting layout 241 × 93")
        << report::startingReceiptTemplate(
               report::FormPaper::all().at(report::FormPaper::indexOfSize(QSizeF(241, 93))));
}

void TestDesignerForm::objectsSitWhereTheFirstPagePrintsThem()
{
    QFETCH(report::Report, report);
    open(report);
    // Three rows, so the detail band prints several lines and the skip below is exercised.
    MemoryDataset data = receiptDataset(3);
    const report::PreparedReport prepared = report::LayoutEngine::prepare(report, &data);
    QVERIFY(!prepared.pages.isEmpty());
    int checked = 0;
    for (const report::PreparedItem &item : prepared.pages.first().items) {
        // Skips an item only when the second band has objects, the item comes from that band, and
        // it prints below where the designer draws the object: the repeated detail lines.
        if (report.page(0).bands.at(1).objects.size() > 0
            && report.bandOfObject(item.sourceId) == report.page(0).bands.at(1).id
            && item.rect.top() > m_window->scene()->objectSceneRect(item.sourceId).top() + 1e-6)
            continue; // later item lines: the designer shows the first
        const QRectF shown = m_window->scene()->objectSceneRect(item.sourceId);
        // Position and size must both agree within 0.01 mm, and the failure message names the item
        // text with both positions.
        QVERIFY2(std::abs(shown.left() - item.rect.left()) < 0.01
                     && std::abs(shown.top() - item.rect.top()) < 0.01
                     && std::abs(shown.width() - item.rect.width()) < 0.01
                     && std::abs(shown.height() - item.rect.height()) < 0.01,
                 qPrintable(QStringLiteral("%1: shown at %2,%3, printed at %4,%5")
                                .arg(item.text).arg(shown.x()).arg(shown.y())
                                .arg(item.rect.x()).arg(item.rect.y())));
        // And the item on the canvas is drawn there.
        QCOMPARE(m_window->scene()->objectItem(item.sourceId)->pos(), shown.topLeft());
        ++checked;
    }
    // A floor on the number of compared items, so the loop cannot pass by skipping or finding
    // almost nothing.
    QVERIFY(checked >= 20);
}

void TestDesignerForm::objectsSitWhereThePdfPrintsThem()
{
    // The literal texts of the default receipt as the exported PDF has them: each word's box
    // starts where its object stands on the canvas, to 0.01 mm.
    const report::Report report = report::defaultReceiptTemplate();
    open(report);
    MemoryDataset data = receiptDataset(1);
    const QString pdf = m_dir.filePath(QStringLiteral("receipt.pdf"));
    // The PDF is written before the tool check, so exporting is exercised even where the
    // comparison is skipped.
    report::ReportExport::toPdf(report::LayoutEngine::prepare(report, &data), pdf);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QList<PdfWords::Page> pages = PdfWords::read(pdf);
    QVERIFY(!pages.isEmpty());
    // QHash::insert replaces an earlier entry, so a word printed twice keeps the position of its
    // last occurrence.
    QHash<QString, QPointF> words;
    for (const PdfWords::Word &word : pages.first().words)
        words.insert(word.text, word.rect.topLeft());

    // Only literal texts are compared, because field objects print data rather than their own
    // text.
    const QStringList labels = {QStringLiteral("顾客名称："), QStringLiteral("地址："),
                                QStringLiteral("单位"), QStringLiteral("数量"),
                                QStringLiteral("单价"), QStringLiteral("金额"),
                                QStringLiteral("合计金额大写（人民币）："), QStringLiteral("备注：")};
    for (const QString &label : labels) {
        QVERIFY2(words.contains(label), qPrintable(label));
        int id = -1;
        for (const report::Band &band : report.page(0).bands) {
            for (const report::ReportObject &object : band.objects) {
                // An exact match is needed here; if several objects have this text, the last one
                // found wins.
                if (object.text == label)
                    id = object.id;
            }
        }
        QVERIFY(id >= 0);
        // The PDF word position and the scene rect are subtracted directly, both taken as page
        // millimetres.
        const QPointF offset = words.value(label) - m_window->scene()->objectSceneRect(id).topLeft();
        QVERIFY2(std::abs(offset.x()) < 0.01 && std::abs(offset.y()) < 0.01,
                 qPrintable(QStringLiteral("%1 off by %2, %3").arg(label).arg(offset.x()).arg(offset.y())));
    }
}

void TestDesignerForm::overlappingBandsStayPickable()
{
    const report::Report report = defaultOnSmallForm();
    open(report);
    DesignScene *scene = m_window->scene();
    const report::Page &page = report.page(0);
    // Title (5..53 mm) and page footer (52..88 mm) overlap on the 93 mm sheet.
    QVERIFY(scene->bandSceneRect(page.bands[0].id).intersects(scene->bandSceneRect(page.bands[2].id)));
    QList<QRectF> labels;
    for (const report::Band &band : page.bands)
        labels.append(scene->bandLabelRect(band.id));
    // The labels of the overlapping bands must stay apart, so each one can still be clicked on its
    // own.
    QVERIFY(!labels[0].intersects(labels[2]));

    // A click on each label makes that band current, also where the strips overlap.
    QWidget *viewport = m_window->view()->viewport();
    // The order footer, title, footer, master makes every click change the current band, including
    // switching back to the footer.
    for (int i : {2, 0, 2, 1}) {
        // Clicks 1.5 mm below the label's top, on its centre line, to stay well inside the label.
        const QPointF inside(labels[i].center().x(), labels[i].top() + 1.5);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(inside));
        QCOMPARE(scene->currentBandId(), page.bands[i].id);
    }
    // Objects of either band are picked where they lie.
    for (const QString &text : {QStringLiteral("合计金额大写"), QStringLiteral("项     目")}) {
        const int id = objectWithText(report, text);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          at(scene->objectSceneRect(id).center()));
        // Exactly that object is selected, whichever of the overlapping bands holds it.
        QCOMPARE(scene->selectedObjectIds(), QList<int>{id});
    }
}

// Columns hold the insert action, the expected object type, the press and release points in page
// mm, the index of the band expected to receive the object, and its expected geometry relative to
// that band.
void TestDesignerForm::drawingInsertsInTheBandUnderThePointer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("from"); // page mm
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("band");     // index
    QTest::addColumn<QRectF>("geometry"); // in the band

    using T = report::ObjectType;
    // Title from 10 mm, master band from 58 mm, footer from 251 mm (A4, 10 mm margins).
    QTest::newRow("text by click") << "insertText" << int(T::Text) << QPointF(40.2, 30.1)
                                   << QPointF(40.2, 30.1) << 0 << QRectF(30, 20, 30, 5);
    // Drag example: (60.3, 259.8) minus the footer origin (10, 251) gives (50.3, 8.8), snapped to
    // (50, 9). The end point (90.1, 15.2) snaps to (90, 15), giving 40 × 6.
    QTest::newRow("text by drag") << "insertText" << int(T::Text) << QPointF(60.3, 259.8)
                                  << QPointF(100.1, 266.2) << 2 << QRectF(50, 9, 40, 6);
    // Drawing up and to the left still gives a normalised box: x 40..70 and y 1..7 in the master
    // band, which starts at 58.
    QTest::newRow("box dragged up-left") << "insertRectangle" << int(T::Rectangle)
                                         << QPointF(80, 65) << QPointF(50, 59) << 1
                                         << QRectF(40, 1, 30, 6);
    QTest::newRow("line") << "insertLine" << int(T::Line) << QPointF(20, 262) << QPointF(120, 262)
                          << 2 << QRectF(10, 11, 100, 0);
    // A click, with no drag, gives a default size; the expected 30 × 15 here differs from the
    // text's 30 × 5.
    QTest::newRow("picture by click") << "insertPicture" << int(T::Picture) << QPointF(150, 20)
                                      << QPointF(150, 20) << 0 << QRectF(140, 10, 30, 15);
    QTest::newRow("barcode by drag") << "insertBarcode" << int(T::Barcode) << QPointF(160.2, 15.1)
                                     << QPointF(185.1, 40.2) << 0 << QRectF(150, 5, 25, 25);
}

void TestDesignerForm::drawingInsertsInTheBandUnderThePointer()
{
    QFETCH(QString, action);
    QFETCH(int, type);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, band);
    QFETCH(QRectF, geometry);

    // Kept so the single undo can be checked against the untouched template.
    const report::Report before = report::defaultReceiptTemplate();
    open(before);
    // 图片 asks for a file, so a real PNG has to exist for the dialog to select.
    const QString picture = m_dir.filePath(QStringLiteral("logo.png"));
    {
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngOf(QSize(60, 30)));
    }
    // The open dialog that 图片 shows gets the file.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(picture);
        static_cast<QDialog *>(dialog)->accept();
    });
    m_window->action(action)->trigger();
    QVERIFY(m_window->scene()->insertPending());
    QCOMPARE(m_window->document()->undoStack()->count(), 0); // nothing until it is drawn
    drag(from, to);
    // Releasing the mouse ends the pending insert.
    QVERIFY(!m_window->scene()->insertPending());

    const QList<int> selected = m_window->scene()->selectedObjectIds();
    QCOMPARE(selected.size(), 1);
    const report::Report &after = m_window->document()->report();
    const report::ReportObject *object = after.object(selected.first());
    QCOMPARE(int(object->type), type);
    QCOMPARE(after.bandOfObject(object->id), before.page(0).bands.at(band).id);
    COMPARE_MM(object->geometry.x(), geometry.x());
    COMPARE_MM(object->geometry.y(), geometry.y());
    COMPARE_MM(object->geometry.width(), geometry.width());
    COMPARE_MM(object->geometry.height(), geometry.height());
    // The whole insert is a single undo step, and undoing it restores the template exactly.
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
}

void TestDesignerForm::escapeCancelsAnInsert()
{
    const report::Report before = report::defaultReceiptTemplate();
    open(before);
    // Arming an insert and then pressing Escape must disarm it before any mouse input arrives.
    m_window->action(QStringLiteral("insertRectangle"))->trigger();
    QVERIFY(m_window->scene()->insertPending());
    QTest::keyClick(m_window->view(), Qt::Key_Escape);
    QVERIFY(!m_window->scene()->insertPending());
    // The next click is an ordinary one again: it draws nothing.
    QTest::mouseClick(m_window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      at(QPointF(150, 30)));
    QVERIFY(m_window->document()->report() == before);

    // Escape in the middle of drawing drops the box too.
    m_window->action(QStringLiteral("insertText"))->trigger();
    QWidget *viewport = m_window->view()->viewport();
    const QPoint from = at(QPointF(150, 30));
    // The box shows dashed while it is drawn, and goes with it.
    const auto boxShown = [viewport] {
        const QImage shot = viewport->grab().toImage();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixelColor(x, y) == QColor(0, 120, 215))
                    return true;
            }
        }
        return false;
    };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // Press and move without release: the box is in progress and should be visible.
    QTest::mouseMove(viewport, from + QPoint(40, 20));
    QVERIFY(boxShown());
    QTest::keyClick(m_window->view(), Qt::Key_Escape);
    QVERIFY(!boxShown());
    // The release comes after Escape and must not complete the cancelled insert.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 20));
    QVERIFY(m_window->document()->report() == before);
}

void TestDesignerForm::movedEdgeSnapsToTheFormsRules_data()
{
    QTest::addColumn<bool>("snap");
    // The label is 25 × 5 mm at (18, 24). Here the left edge, 18 + 1.3 = 19.3, snaps onto the rule
    // at 20; the top, 24 + 4.6 = 28.6, lands on the grid at 29.
    QTest::addColumn<QPointF>("shift");    // mm the mouse moves the 顾客名称 label
    QTest::addColumn<QPointF>("topLeft");  // where it ends on the page
    QTest::addColumn<bool>("guides");

    // The label starts at (18, 24) mm on the page, 25 × 5 mm.
    QTest::newRow("left edge onto the rule at 20") << true << QPointF(1.3, 4.6)
                                                   << QPointF(20, 29) << true;
    // The top moves to 24.7, so the bottom is at 29.7 and snaps onto 30, pulling the top to 25.
    QTest::newRow("bottom edge onto the rule at 30") << true << QPointF(0, 0.7)
                                                     << QPointF(18, 25) << true;
    // The left moves to 75.4, so the right edge is at 100.4 and snaps onto 100, giving a left of
    // 75; the top, 45.3, snaps onto 45.
    QTest::newRow("right edge onto the rule at 100, top onto 45")
        << true << QPointF(57.4, 21.3) << QPointF(75, 45) << true;
    // Moves to (21.3, 23.6) with no rule close by, so both edges round to the 1 mm grid.
    QTest::newRow("grid where no rule is near") << true << QPointF(3.3, -0.4) << QPointF(21, 24)
                                                << false;
    QTest::newRow("snap off") << false << QPointF(1.6, 0.7) << QPointF(19.6, 24.7) << false;
}

void TestDesignerForm::movedEdgeSnapsToTheFormsRules()
{
    QFETCH(bool, snap);
    QFETCH(QPointF, shift);
    QFETCH(QPointF, topLeft);
    QFETCH(bool, guides);

    report::Report report = report::defaultReceiptTemplate();
    report.page(0).background = scannedForm();
    open(report);
    // Overrides the snapping that open() switched on, for the snap-off row.
    m_window->scene()->setSnapEnabled(snap);
    const int id = objectWithText(report, QStringLiteral("顾客名称："));
    const QRectF start = m_window->scene()->objectSceneRect(id);
    QCOMPARE(start.topLeft(), QPointF(18, 24));
    // Grab the middle of the label so the mouse's rounding to pixels cannot matter.
    drag(start.center(), start.center() + shift);
    const QRectF end = m_window->scene()->objectSceneRect(id);
    // A loose 0.2 mm tolerance for every row, because without snapping the mouse's pixel rounding
    // shows in the result.
    QVERIFY2(std::abs(end.left() - topLeft.x()) < 0.2 && std::abs(end.top() - topLeft.y()) < 0.2,
             qPrintable(QStringLiteral("%1, %2").arg(end.left()).arg(end.top())));
    if (snap) {
        // On a rule or the grid exactly.
        COMPARE_MM(end.left(), topLeft.x());
        COMPARE_MM(end.top(), topLeft.y());
    }
    // Guides appear only for rows where an edge meets a rule; grid-only snapping shows none.
    QCOMPARE(m_guidesSeen, guides);
    QVERIFY(m_window->scene()->snapGuides().isEmpty()); // gone with the release
    // The whole move is one undo step.
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
}

void TestDesignerForm::handleSnapsToARule()
{
    report::Report report = report::defaultReceiptTemplate();
    report.page(0).background = scannedForm();
    open(report);
    DesignScene *scene = m_window->scene();
    const int id = objectWithText(report, QStringLiteral("顾客名称："));
    scene->selectObjects({id});
    const QRectF start = scene->objectSceneRect(id); // 18..43 × 24..29
    // The right handle, dragged to 0.6 mm short of the rule at x = 100.
    drag(QPointF(start.right(), start.center().y()), QPointF(99.4, start.center().y()));
    const QRectF end = scene->objectSceneRect(id);
    COMPARE_MM(end.right(), 100.0);
    COMPARE_MM(end.left(), start.left());
    QVERIFY(m_guidesSeen);
}

void TestDesignerForm::doubleClickFitsTextIntoTheBox()
{
    report::Report report = report::defaultReceiptTemplate();
    report.page(0).background = scannedForm();
    open(report);
    DesignScene *scene = m_window->scene();
    const report::Report before = m_window->document()->report();
    // The 顾客名称 field of the title, into the right-hand upper box; then the 备注 field of the
    // page footer, into the wide lower box (which lies over the title band).
    const struct { QString text; QPointF point; QRectF box; } cases[] = {
        {QStringLiteral("顾客名称\""), QPointF(150, 37), QRectF(100, 30, 100, 15)},
        {QStringLiteral("备注\""), QPointF(180, 52), QRectF(20, 45, 180, 15)},
    };
    int steps = 0;
    for (const auto &c : cases) {
        const int id = objectWithText(before, c.text);
        scene->selectObjects({id});
        QTest::mouseDClick(m_window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           at(c.point));
        // The expected rect comes from FormBoxes itself, so the test follows whatever inset
        // fitInside applies.
        const QRectF fitted = report::FormBoxes::fitInside(c.box);
        const QRectF shown = scene->objectSceneRect(id);
        COMPARE_MM(shown.left(), fitted.left());
        COMPARE_MM(shown.top(), fitted.top());
        COMPARE_MM(shown.width(), fitted.width());
        COMPARE_MM(shown.height(), fitted.height());
        QCOMPARE(scene->selectedObjectIds(), QList<int>{id});
        // Each fit adds exactly one undo step.
        QCOMPARE(m_window->document()->undoStack()->count(), ++steps);
    }
    // The footer's field now lives in the title band, where the box is on the page.
    const int remark = objectWithText(before, QStringLiteral("备注\""));
    // Fitting moves the object into the band that lies under the box on the page, here the title.
    QCOMPARE(m_window->document()->report().bandOfObject(remark), before.page(0).bands[0].id);
    // Two undos, one for each fit, must restore the template exactly.
    m_window->document()->undoStack()->undo();
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
}

void TestDesignerForm::fitCommandUsesTheBoxUnderTheText()
{
    report::Report report = report::defaultReceiptTemplate();
    report.page(0).background = scannedForm();
    open(report);
    QAction *fit = m_window->action(QStringLiteral("fitToBox"));
    // The action follows the selection and is disabled while nothing is selected.
    QVERIFY(!fit->isEnabled()); // nothing selected
    const int id = objectWithText(report, QStringLiteral("发票号码"));
    // Move the field into the right-hand upper box first (centre 150, 37.5).
    m_window->document()->changeGeometries({{id, QRectF(135, 26, 32, 5)}}, 0, QStringLiteral("移动"));
    m_window->scene()->selectObjects({id});
    QVERIFY(fit->isEnabled());
    fit->trigger();
    const QRectF fitted = report::FormBoxes::fitInside(QRectF(100, 30, 100, 15));
    const QRectF shown = m_window->scene()->objectSceneRect(id);
    COMPARE_MM(shown.left(), fitted.left());
    COMPARE_MM(shown.top(), fitted.top());
    COMPARE_MM(shown.right(), fitted.right());
    COMPARE_MM(shown.bottom(), fitted.bottom());

    // A line is no text to fit; without a scan there is no box.
    open(report::defaultReceiptTemplate());
    m_window->scene()->selectObjects({objectWithText(m_window->document()->report(),
                                                     QStringLiteral("发票号码"))});
    QVERIFY(!m_window->action(QStringLiteral("fitToBox"))->isEnabled());
}

void TestDesignerForm::newOffersFormPapers_data()
{
    QTest::addColumn<int>("paper");
    const QList<report::FormPaper> papers = report::FormPaper::all();
    // One data row per form paper, named after the paper, carrying its index.
    for (int i = 0; i < papers.size(); ++i)
        QTest::newRow(qPrintable(papers[i].name)) << i;
}

void TestDesignerForm::newOffersFormPapers()
{
    QFETCH(int, paper);
    const report::FormPaper form = report::FormPaper::all().at(paper);
    report::Report start = report::defaultReceiptTemplate();
    start.setFileName(m_dir.filePath(QStringLiteral("printpf.fr3")));
    start.page(0).background = scannedForm();
    open(start);
    const report::Report before = m_window->document()->report();
    QStringList offered;
    // The asker records the names offered and picks this row's paper with the plain-paper layout;
    // its other arguments are ignored.
    m_window->setPaperAsker([&](QWidget *, const QStringList &names, int, report::StartingLayout) {
        offered = names;
        return NewTemplate::Request{names.at(paper), report::StartingLayout::PlainPaper};
    });
    m_window->action(QStringLiteral("newTemplate"))->trigger();
    QCOMPARE(offered.size(), report::FormPaper::all().size());

    const report::Report &made = m_window->document()->report();
    const report::Page &page = made.page(0);
    QCOMPARE(page.size(), form.size());
    // Making a new layout keeps the window's file name and the scan behind the page.
    QCOMPARE(made.fileName(), before.fileName()); // Save still writes the loaded template
    QCOMPARE(page.background, before.page(0).background);
    // Every object on the sheet inside the printable area, as the canvas shows it.
    const QRectF printable = page.printableRect();
    for (const report::Band &band : page.bands) {
        for (const report::ReportObject &object : band.objects)
            QVERIFY2(printable.contains(m_window->scene()->objectSceneRect(object.id)),
                     qPrintable(object.text));
    }
    // The new layout is one undoable, unsaved change.
    QVERIFY(m_window->document()->isModified());
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
    // After undo, the canvas item itself must be back at its restored rect, not only the
    // document's data.
    QCOMPARE(m_window->scene()->objectItem(objectWithText(before, QStringLiteral("顾客名称\"")))
                 ->pos(),
             m_window->scene()->objectSceneRect(objectWithText(before, QStringLiteral("顾客名称\"")))
                 .topLeft());
}

void TestDesignerForm::pageSetupListsFormPapers()
{
    open(report::defaultReceiptTemplate());
    // The zero timer runs inside the page setup dialog's modal loop and drives its paper combo
    // box.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *paper = dialog->findChild<QComboBox *>(QStringLiteral("paperCombo"));
        QCOMPARE(paper->currentText(), report::FormPaper::all().last().name); // A4
        const int index = paper->findText(report::FormPaper::all().first().name);
        QVERIFY(index >= 0);
        paper->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is raised by hand.
        Q_EMIT paper->activated(index);
        dialog->accept();
    });
    m_window->action(QStringLiteral("pageSetup"))->trigger();
    // The page takes the size of the first listed paper.
    QCOMPARE(m_window->document()->report().page(0).size(), report::FormPaper::all().first().size()); // 241 × 93.13
}

void TestDesignerForm::fieldsShowAsShortLabels()
{
    const report::Report report = report::defaultReceiptTemplate();
    open(report);
    DesignScene *scene = m_window->scene();
    const int customer = objectWithText(report, QStringLiteral("顾客名称\""));
    const report::ReportObject shown = scene->displayedObject(*report.object(customer));
    // Field expressions are drawn as short «name» labels with word wrap switched off.
    QCOMPARE(shown.text, QStringLiteral("«顾客名称»"));
    QVERIFY(!shown.style.wordWrap);
    // The full expression stays reachable through the tooltip.
    QCOMPARE(scene->objectItem(customer)->toolTip(), report.object(customer)->text);
    // Literal text is shown as it prints.
    const int label = objectWithText(report, QStringLiteral("顾客名称："));
    // A literal object is displayed unchanged.
    QCOMPARE(scene->displayedObject(*report.object(label)), *report.object(label));
}

void TestDesignerForm::fieldsFromTheDockDoNotStack()
{
    open(report::defaultReceiptTemplate());
    // Takes the first QTreeWidget found among the window's children.
    auto *tree = m_window->findChild<QTreeWidget *>();
    QVERIFY(tree);
    QList<QPointF> places;
    for (int i = 0; i < 3; ++i) {
        // Activating the same field three times inserts three objects, each left as the only
        // selection.
        Q_EMIT tree->itemActivated(tree->topLevelItem(0)->child(9), 0); // 顾客名称
        const QList<int> selected = m_window->scene()->selectedObjectIds();
        QCOMPARE(selected.size(), 1);
        places.append(m_window->scene()->objectSceneRect(selected.first()).topLeft());
    }
    // Each new field is placed where the earlier ones are not.
    QVERIFY(places[0] != places[1] && places[1] != places[2] && places[0] != places[2]);
}

void TestDesignerForm::dragOfSeveralIntoAnotherBandIsOneStep()
{
    const report::Report before = report::defaultReceiptTemplate();
    open(before);
    DesignScene *scene = m_window->scene();
    DesignDocument *document = m_window->document();
    const int customer = objectWithText(before, QStringLiteral("顾客名称\""));
    const int address = objectWithText(before, QStringLiteral("地址\""));
    // The second band is the master band and the first is the title.
    const int master = before.page(0).bands[1].id;
    const int title = before.page(0).bands[0].id;
    scene->selectObjects({customer, address});
    const QRectF customerStart = scene->objectSceneRect(customer);
    const QRectF addressStart = scene->objectSceneRect(address);
    // 35 mm down: the customer field (page y 25) lands in the master band (58..66), the address
    // field (page y 33) below it, where no band is, so it stays in the title.
    drag(customerStart.center(), customerStart.center() + QPointF(0, 35));
    QCOMPARE(document->report().bandOfObject(customer), master);
    QCOMPARE(document->report().bandOfObject(address), title);
    COMPARE_MM(scene->objectSceneRect(customer).top(), customerStart.top() + 35);
    COMPARE_MM(scene->objectSceneRect(address).top(), addressStart.top() + 35);
    // Both objects stay selected after moving into different bands.
    QCOMPARE(scene->selectedObjectIds().size(), 2);
    const report::Report dropped = document->report();
    // Both moves and the band change form a single undo step that undoes and redoes as a whole.
    QCOMPARE(document->undoStack()->count(), 1);
    document->undoStack()->undo();
    QVERIFY(document->report() == before);
    document->undoStack()->redo();
    QVERIFY(document->report() == dropped);
}

// QTEST_MAIN creates the QApplication and runs every private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestDesignerForm)
#include "tst_designerform.moc"

// The designer as the operator uses it: real mouse and key events on the view move and resize
// objects and bands to exact millimetres; closing asks about unsaved changes; a missing template
// opens a blank page that saving creates.

#include "mousedrag.h"

#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designitems.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/fieldtree.h"
#include "ui/designer/reportdesigner.h"

#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <utility>

using namespace designer;

namespace {

// Returns the id of the first object on the first page whose text contains needle, scanning bands
// and then their objects in order, or -1 when none does. Because it matches substrings, the tests
// end a needle with a closing quote or a colon to tell a field reference from other text holding
// the same name.
int objectWithText(const report::Report &report, const QString &needle)
{
    for (const report::Band &band : report.page(0).bands) {
        for (const report::ReportObject &object : band.objects) {
            if (object.text.contains(needle))
                return object.id;
        }
    }
    return -1;
}

// Positions in mm compare to 0.01 mm.
bool closeMm(double a, double b)
{
    // The tolerance is half of 0.01 mm: 32.004 passes against 32, while 32.006 fails.
    return std::abs(a - b) < 0.005;
}

// Both arguments are evaluated twice, once for the check and once for the failure message, so they
// must have no side effects.
#define COMPARE_MM(actual, expected)                                                            \
    QVERIFY2(closeMm((actual), (expected)),                                                    \
             qPrintable(QStringLiteral("%1 mm, expected %2 mm").arg(actual).arg(expected)))

// Answers the next message box with button, from the event loop the box runs.
void answerNextMessageBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    // The zero timer is queued before the caller opens the box, so it fires inside the box's own
    // event loop, when the box is the active modal widget. A failed QVERIFY here leaves only the
    // lambda and clicks nothing. text must outlive the box and receives its title and message
    // joined by '|'.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        if (text)
            *text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(button)->click();
    });
}

} // namespace

class TestDesignerWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init() before and cleanup() after every test function, once per data row, so
    // each case starts from a freshly saved default template in a new window.
    void init();
    void cleanup();

    void dragMovesObjectOneUndoStep();
    void dragIntoAnotherBand();
    void escapeCancelsDrag();
    void deleteDuringDragEndsIt();
    void arrowsNudgeAndResize_data();
    void arrowsNudgeAndResize();
    void handleDragResizes();
    void bandEdgeDragResizesBand();
    void clickShiftClickAndRubberBand();
    void alignAndSameSize();
    void copyPasteDuplicateDelete();
    void fieldFromTreeGoesIntoCurrentBand();
    void propertyPanelEditsTheSelection();
    void previewGetsTheEditedReport();
    void fieldDroppedOnBand();
    void doubleClickEditsText();
    void pageSetupDialog();
    void bandLabelDoubleClickOpensSettings();
    void closePrompt_data();
    void closePrompt();
    void saveFailureKeepsTheDesignerOpen();
    void missingTemplateGivesBlankPageAndSaveCreatesFile();
    void modalOverMainWindow();
    void preferencesAreRemembered();

private:
    // Takes a scene point in millimetres and returns the viewport pixel for it, after scrolling
    // that point into view.
    QPoint viewportPoint(const QPointF &sceneMm) const;
    // Presses on the 地址 field and drags it 7 mm to the right, the button still down; its id
    // and where the pointer is now.
    std::pair<int, QPoint> startDraggingAddress();
    // Replaces the current window with one on report and sets up snap, grid, zoom and focus the
    // way every test expects.
    void openOn(const report::Report &report);

    // One temporary folder for the whole test object; each init() rewrites the template inside it.
    QTemporaryDir m_dir;
    QString m_path;
    // Owned here: openOn() and cleanup() delete it.
    DesignerWindow *m_window = nullptr;
};

// Removes any file the previous test left, writes the default template and opens the designer on
// the loaded copy, so every test starts from the same file contents.
void TestDesignerWindow::init()
{
    m_path = m_dir.filePath(QStringLiteral("printpf.fr3"));
    QFile::remove(m_path);
    report::Report report = report::defaultReceiptTemplate();
    report::saveTemplate(report, m_path);
    report::Report loaded;
    report::loadTemplate(loaded, m_path);
    openOn(loaded);
}

void TestDesignerWindow::openOn(const report::Report &report)
{
    // Deleting a null pointer does nothing, so the first call needs no check.
    delete m_window;
    m_window = ReportDesigner::createWindow(report, m_path, nullptr, {});
    // Snap, grid step and zoom are set explicitly because a window takes them over from earlier
    // windows, as preferencesAreRemembered shows; with a 1 mm grid, mouse drags land on whole
    // millimetres.
    m_window->scene()->setSnapEnabled(true);
    m_window->scene()->setGridStep(1.0);
    m_window->view()->setZoom(1.5);
    m_window->resize(1200, 900);
    m_window->show();
    // A failing QVERIFY in this helper returns only from the helper; the failure is still recorded
    // for the running test.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The key clicks in the tests go to the view, which needs focus to act on them.
    m_window->view()->setFocus();
}

void TestDesignerWindow::cleanup()
{
    // The pointer can already be null here: modalOverMainWindow calls cleanup() itself, and the
    // framework calls it again afterwards.
    if (m_window) {
        // Unsaved test edits are dropped without a question.
        m_window->document()->undoStack()->setClean();
        // close() runs even when a test already closed the window; with the stack marked clean, no
        // question box can block here.
        m_window->close();
    }
    delete m_window;
    m_window = nullptr;
}

QPoint TestDesignerWindow::viewportPoint(const QPointF &sceneMm) const
{
    // Scrolls so the point keeps an 80 pixel margin inside the viewport; without it mapFromScene
    // could give a point outside the viewport and the mouse events would miss.
    m_window->view()->ensureVisible(QRectF(sceneMm, QSizeF(1, 1)), 80, 80);
    return m_window->view()->mapFromScene(sceneMm);
}

// Drags the customer-name field by an amount off the grid and checks that snapping lands it on
// whole millimetres, as a single undo step.
void TestDesignerWindow::dragMovesObjectOneUndoStep()
{
    DesignScene *scene = m_window->scene();
    const report::Report before = m_window->document()->report();
    const int id = objectWithText(before, QStringLiteral("顾客名称\""));
    const QRectF start = before.object(id)->geometry; // (27, 15) in its band
    QWidget *viewport = m_window->view()->viewport();
    // A point inside the object, 20 mm from its left edge and 2.5 mm below its top, so the press
    // falls on the object's body.
    const QPointF grab = scene->objectSceneRect(id).topLeft() + QPointF(20.0, 2.5);
    const QPoint from = viewportPoint(grab);
    const double perMm = m_window->view()->pixelsPerMm();
    // About 5.2 mm right and 3.1 mm down; the 1 mm grid makes it exactly 5 and 3.
    const QPoint to = from + QPoint(qRound(5.2 * perMm), qRound(3.1 * perMm));
    mouseDrag(viewport, from, to, 4);

    const QRectF moved = m_window->document()->report().object(id)->geometry;
    COMPARE_MM(moved.x(), start.x() + 5.0);
    COMPARE_MM(moved.y(), start.y() + 3.0);
    QCOMPARE(moved.size(), start.size());
    QCOMPARE(scene->selectedObjectIds(), QList<int>{id});
    // The drag is made of several move events, yet the whole move is one command on the stack.
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
    const report::Report after = m_window->document()->report();
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
    // Ctrl+Y redoes as Ctrl+Shift+Z does.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        QVERIFY(m_window->action(QStringLiteral("redo"))->shortcuts().contains(key));
        QTest::keySequence(m_window->view(), key);
        QVERIFY(m_window->document()->report() == after);
        m_window->document()->undoStack()->undo();
    }
}

// Moves the field down out of its own band; it changes band in a single step and keeps its place
// on the page.
void TestDesignerWindow::dragIntoAnotherBand()
{
    DesignScene *scene = m_window->scene();
    DesignDocument *document = m_window->document();
    const report::Report before = document->report();
    const int id = objectWithText(before, QStringLiteral("顾客名称\""));
    // The second band of the first page, the master band in the default template.
    const int master = before.page(0).bands.at(1).id;
    const QPointF pageBefore = scene->objectSceneRect(id).topLeft();
    QWidget *viewport = m_window->view()->viewport();
    // pageBefore, taken above, stays valid after the zoom change because scene positions are in
    // millimetres and do not depend on the view's zoom.
    m_window->view()->setZoom(1.0);
    const QPointF grab = scene->objectSceneRect(id).topLeft() + QPointF(5.0, 2.5);
    const QPoint from = viewportPoint(grab);
    // 35 mm down: out of the 48 mm title band into the master band below it.
    const QPoint to = from + QPoint(0, qRound(35.0 * m_window->view()->pixelsPerMm()));
    mouseDrag(viewport, from, to, 5);

    QCOMPARE(document->report().bandOfObject(id), master);
    // Same place on the page, now measured from the master band's top.
    COMPARE_MM(scene->objectSceneRect(id).left(), pageBefore.x());
    COMPARE_MM(scene->objectSceneRect(id).top(), pageBefore.y() + 35.0);
    // Stored geometry is relative to the new band: an object at 70 mm on the page in a band
    // starting at 63 mm stores a top of 7 mm.
    COMPARE_MM(document->report().object(id)->geometry.top(),
               pageBefore.y() + 35.0 - scene->bandSceneRect(master).top());
    QCOMPARE(scene->selectedObjectIds(), QList<int>{id});

    // One undo step: undo gives back exactly the old band and place, redo the new ones; no
    // state in between (the object outside its band) is ever in the document.
    const report::Report dropped = document->report();
    QCOMPARE(document->undoStack()->count(), 1);
    QCOMPARE(document->undoStack()->index(), 1);
    document->undoStack()->undo();
    QVERIFY(document->report() == before);
    // After the undo the stack is back at its clean index, so the document counts as unmodified.
    QVERIFY(!document->isModified());
    document->undoStack()->redo();
    QVERIFY(document->report() == dropped);
    document->undoStack()->undo();
    QVERIFY(document->report() == before);
}

// Leaves the left button held, so the caller decides how the drag ends; the one move is already
// enough to change the document, which escapeCancelsDrag relies on.
std::pair<int, QPoint> TestDesignerWindow::startDraggingAddress()
{
    const int id = objectWithText(m_window->document()->report(), QStringLiteral("地址\""));
    QWidget *viewport = m_window->view()->viewport();
    const QPoint from = viewportPoint(m_window->scene()->objectSceneRect(id).topLeft() + QPointF(5.0, 2.5));
    const QPoint to = from + QPoint(qRound(7.0 * m_window->view()->pixelsPerMm()), 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, to);
    return {id, to};
}

// The drag moves the object live; Escape must put it back and also end the drag, so the later move
// and release change nothing and no undo step remains.
void TestDesignerWindow::escapeCancelsDrag()
{
    const report::Report before = m_window->document()->report();
    QWidget *viewport = m_window->view()->viewport();
    const QPoint to = startDraggingAddress().second;
    QVERIFY(!(m_window->document()->report() == before));
    QTest::keyClick(m_window->view(), Qt::Key_Escape);
    QVERIFY(m_window->document()->report() == before);
    // The rest of the drag does nothing.
    QTest::mouseMove(viewport, to + QPoint(20, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to + QPoint(20, 0));
    QVERIFY(m_window->document()->report() == before);
    QVERIFY(!m_window->document()->isModified());
}

void TestDesignerWindow::deleteDuringDragEndsIt()
{
    // Delete pressed with the button still down: the object goes, and the drag with it; the
    // rest of the drag moves nothing and the delete is one undo step.
    QWidget *viewport = m_window->view()->viewport();
    // Structured binding over the returned pair: the object's id and the point where the button is
    // held.
    const auto [id, to] = startDraggingAddress();
    QTest::keyClick(m_window->view(), Qt::Key_Delete);
    QVERIFY(!m_window->document()->report().object(id));
    const report::Report deleted = m_window->document()->report();
    QTest::mouseMove(viewport, to + QPoint(20, 10));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to + QPoint(20, 10));
    QVERIFY(m_window->document()->report() == deleted);
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report().object(id));
}

// Each row gives a key, its modifiers, the number of presses, and the expected change packed into
// a QRectF as dx, dy, dw, dh. Plain arrows move by 0.1 mm, Shift moves by 1 mm, Ctrl resizes by
// 0.1 mm and Ctrl+Shift resizes by 1 mm; for example three Ctrl+Shift+Left presses make the object
// 3 mm narrower.
void TestDesignerWindow::arrowsNudgeAndResize_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("times");
    QTest::addColumn<QRectF>("change"); // dx, dy, dw, dh in mm

    QTest::newRow("right 0.1") << int(Qt::Key_Right) << 0 << 3 << QRectF(0.3, 0, 0, 0);
    QTest::newRow("left 0.1") << int(Qt::Key_Left) << 0 << 1 << QRectF(-0.1, 0, 0, 0);
    QTest::newRow("down 1") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 2
                            << QRectF(0, 2.0, 0, 0);
    QTest::newRow("up 1") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 1
                          << QRectF(0, -1.0, 0, 0);
    QTest::newRow("wider 0.1") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 2
                               << QRectF(0, 0, 0.2, 0);
    QTest::newRow("taller 1") << int(Qt::Key_Down)
                              << int(Qt::ControlModifier | Qt::ShiftModifier) << 1
                              << QRectF(0, 0, 0, 1.0);
    QTest::newRow("narrower 1") << int(Qt::Key_Left)
                                << int(Qt::ControlModifier | Qt::ShiftModifier) << 3
                                << QRectF(0, 0, -3.0, 0);
}

// Snap is on with a 1 mm grid, yet the 0.1 mm steps must come through unrounded, and each press is
// its own undo step, so the stack count equals the press count.
void TestDesignerWindow::arrowsNudgeAndResize()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, times);
    QFETCH(QRectF, change);
    const int id = objectWithText(m_window->document()->report(), QStringLiteral("顾客名称\""));
    const QRectF start = m_window->document()->report().object(id)->geometry;
    m_window->scene()->selectObjects({id});
    for (int i = 0; i < times; ++i)
        QTest::keyClick(m_window->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QRectF g = m_window->document()->report().object(id)->geometry;
    COMPARE_MM(g.x(), start.x() + change.x());
    COMPARE_MM(g.y(), start.y() + change.y());
    COMPARE_MM(g.width(), start.width() + change.width());
    COMPARE_MM(g.height(), start.height() + change.height());
    QCOMPARE(m_window->document()->undoStack()->count(), times);
}

// Drags the bottom-right corner of the selected address field: the top-left stays put while the
// right edge moves 9.8 mm left and the bottom 2.1 mm down, snapped to 10 and 2 mm.
void TestDesignerWindow::handleDragResizes()
{
    DesignScene *scene = m_window->scene();
    const int id = objectWithText(m_window->document()->report(), QStringLiteral("地址\""));
    const QRectF start = m_window->document()->report().object(id)->geometry;
    scene->selectObjects({id});
    QWidget *viewport = m_window->view()->viewport();
    const QPoint from = viewportPoint(scene->objectSceneRect(id).bottomRight());
    const double perMm = m_window->view()->pixelsPerMm();
    const QPoint to = from + QPoint(qRound(-9.8 * perMm), qRound(2.1 * perMm));
    mouseDrag(viewport, from, to);
    const QRectF g = m_window->document()->report().object(id)->geometry;
    COMPARE_MM(g.x(), start.x());
    COMPARE_MM(g.y(), start.y());
    COMPARE_MM(g.right(), start.right() - 10.0); // the edges snap to the 1 mm grid
    COMPARE_MM(g.bottom(), start.bottom() + 2.0);
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
}

// Drags the master band's bottom edge down 4.2 mm, snapped to 4, then the page footer's top edge
// up 3.1 mm, snapped to 3.
void TestDesignerWindow::bandEdgeDragResizesBand()
{
    DesignScene *scene = m_window->scene();
    const report::Report before = m_window->document()->report();
    // A reference into the copy before, so its name, id and height stay those of the start even
    // after the document is edited.
    const report::Band &master = before.page(0).bands.at(1);
    QCOMPARE(master.name, QStringLiteral("MasterData1"));
    const QRectF strip = scene->bandSceneRect(master.id);
    QWidget *viewport = m_window->view()->viewport();
    // Grab the edge in the label column, where no object sits.
    const QPoint from = viewportPoint(QPointF(-20.0, strip.bottom()));
    const QPoint to = from + QPoint(0, qRound(4.2 * m_window->view()->pixelsPerMm()));
    mouseDrag(viewport, from, to);
    COMPARE_MM(m_window->document()->report().band(master.id)->height, master.height + 4.0);
    // The page footer stays on the bottom margin, where it prints.
    const report::Page &page = before.page(0);
    const int footer = page.bands.at(2).id;
    // The footer's bottom sits at paper height minus bottom margin in scene millimetres, however
    // tall the bands above it become.
    COMPARE_MM(scene->bandSceneRect(footer).bottom(), page.size().height() - page.margins.bottom());
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);

    // The footer grows upwards from its top edge; its bottom stays on the margin.
    const QRectF footerStrip = scene->bandSceneRect(footer);
    const QPoint top = viewportPoint(QPointF(-20.0, footerStrip.top()));
    const QPoint up = top - QPoint(0, qRound(3.1 * m_window->view()->pixelsPerMm()));
    mouseDrag(viewport, top, up);
    COMPARE_MM(m_window->document()->report().band(footer)->height, page.bands.at(2).height + 3.0);
    COMPARE_MM(scene->bandSceneRect(footer).top(), footerStrip.top() - 3.0);
    COMPARE_MM(scene->bandSceneRect(footer).bottom(), footerStrip.bottom());
}

// A plain click selects one object, Shift+click adds to the selection and Ctrl+click removes from
// it; the list keeps selection order, customer before address.
void TestDesignerWindow::clickShiftClickAndRubberBand()
{
    DesignScene *scene = m_window->scene();
    const report::Report &report = m_window->document()->report();
    const int customer = objectWithText(report, QStringLiteral("顾客名称\""));
    const int address = objectWithText(report, QStringLiteral("地址\""));
    QWidget *viewport = m_window->view()->viewport();
    const auto centre = [&](int id) { return viewportPoint(scene->objectSceneRect(id).center()); };

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(customer));
    QCOMPARE(scene->selectedObjectIds(), QList<int>{customer});
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, centre(address));
    QCOMPARE(scene->selectedObjectIds(), (QList<int>{customer, address}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(customer));
    QCOMPARE(scene->selectedObjectIds(), QList<int>{address});
    QCOMPARE(m_window->document()->undoStack()->count(), 0); // clicks change nothing

    // A rubber band around the two column headings 单位 and 数量 in the title band.
    const int unit = objectWithText(report, QStringLiteral("单位"));
    const int quantity = objectWithText(report, QStringLiteral("数量"));
    const QRectF both = scene->objectSceneRect(unit).united(scene->objectSceneRect(quantity));
    // The drag starts 1 mm left of and 0.8 mm above the pair and ends as far beyond it, so both
    // lie fully inside.
    const QPoint from = viewportPoint(both.topLeft() - QPointF(1.0, 0.8));
    const QPoint to = viewportPoint(both.bottomRight() + QPointF(1.0, 0.8));
    mouseDrag(viewport, from, to);
    QList<int> selected = scene->selectedObjectIds();
    // Both lists are sorted because the test does not fix the order in which a rubber band reports
    // its objects.
    std::sort(selected.begin(), selected.end());
    QList<int> expected{unit, quantity};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(selected, expected);
}

// Aligns three objects, one of them in the footer band, then makes their widths equal, each action
// being one undo step.
void TestDesignerWindow::alignAndSameSize()
{
    DesignScene *scene = m_window->scene();
    const report::Report before = m_window->document()->report();
    const int customerLabel = objectWithText(before, QStringLiteral("顾客名称："));
    const int addressLabel = objectWithText(before, QStringLiteral("地址："));
    const int remark = objectWithText(before, QStringLiteral("备注\"")); // in the footer band
    scene->selectObjects({customerLabel, addressLabel, remark});
    m_window->action(QStringLiteral("alignLeft"))->trigger();
    const report::Report &report = m_window->document()->report();
    // Compared in scene coordinates because the objects lie in different bands and stored geometry
    // is relative to each band.
    COMPARE_MM(scene->objectSceneRect(addressLabel).left(),
               scene->objectSceneRect(customerLabel).left());
    COMPARE_MM(scene->objectSceneRect(remark).left(), scene->objectSceneRect(customerLabel).left());
    m_window->action(QStringLiteral("sameWidth"))->trigger();
    // The widths follow customerLabel, the first of the selected ids.
    COMPARE_MM(report.object(remark)->geometry.width(), report.object(customerLabel)->geometry.width());
    QCOMPARE(m_window->document()->undoStack()->count(), 2);
    m_window->document()->undoStack()->undo();
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
}

// Copy and paste put a second object into the same band as the original, under a new id and name
// and 2 mm lower right; duplicate adds a third, Delete removes that selected duplicate, and cut
// removes the original. Undoing everything must give back the starting report.
void TestDesignerWindow::copyPasteDuplicateDelete()
{
    DesignScene *scene = m_window->scene();
    DesignDocument *document = m_window->document();
    const report::Report before = document->report();
    const int customer = objectWithText(before, QStringLiteral("顾客名称\""));
    const int title = before.bandOfObject(customer);
    scene->selectObjects({customer});
    m_window->action(QStringLiteral("copy"))->trigger();
    m_window->action(QStringLiteral("paste"))->trigger();
    QCOMPARE(document->report().band(title)->objects.size(), before.band(title)->objects.size() + 1);
    // The pasted object is the one left selected.
    const int pasted = scene->selectedObjectIds().value(0);
    QVERIFY(pasted != customer);
    const report::ReportObject *copy = document->report().object(pasted);
    QCOMPARE(copy->text, before.object(customer)->text);
    // It lands 2 mm off the original so both can be seen and grabbed.
    QCOMPARE(copy->geometry, before.object(customer)->geometry.translated(2.0, 2.0));
    QVERIFY(copy->name != before.object(customer)->name);

    m_window->action(QStringLiteral("duplicate"))->trigger();
    QCOMPARE(document->report().band(title)->objects.size(), before.band(title)->objects.size() + 2);
    QTest::keyClick(m_window->view(), Qt::Key_Delete);
    QCOMPARE(document->report().band(title)->objects.size(), before.band(title)->objects.size() + 1);

    scene->selectObjects({customer});
    m_window->action(QStringLiteral("cut"))->trigger();
    QVERIFY(!document->report().object(customer));
    while (document->undoStack()->canUndo())
        document->undoStack()->undo();
    QVERIFY(document->report() == before);
}

// The tree has one top-level item whose 17 children are the field names; activating one inserts
// its reference into the band set as current, here the footer, and selects only the new object.
void TestDesignerWindow::fieldFromTreeGoesIntoCurrentBand()
{
    auto *tree = m_window->findChild<FieldTree *>();
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 17);
    QTreeWidgetItem *customer = nullptr;
    for (int i = 0; i < 17; ++i) {
        if (tree->topLevelItem(0)->child(i)->text(0) == QStringLiteral("顾客名称"))
            customer = tree->topLevelItem(0)->child(i);
    }
    QVERIFY(customer);
    const int footer = m_window->document()->report().page(0).bands.at(2).id;
    m_window->scene()->setCurrentBandId(footer);
    // The signal is emitted directly instead of through a mouse double click.
    Q_EMIT tree->itemActivated(customer, 0);
    const QList<int> selected = m_window->scene()->selectedObjectIds();
    QCOMPARE(selected.size(), 1);
    const report::ReportObject *object = m_window->document()->report().object(selected.first());
    QCOMPARE(object->text, QStringLiteral("[frxDBDataset1.\"顾客名称\"]"));
    QCOMPARE(m_window->document()->report().bandOfObject(object->id), footer);
}

// The panel edits every selected object at once and shows the first one's values.
void TestDesignerWindow::propertyPanelEditsTheSelection()
{
    DesignDocument *document = m_window->document();
    const report::Report before = document->report();
    const int customer = objectWithText(before, QStringLiteral("顾客名称\""));
    const int address = objectWithText(before, QStringLiteral("地址\""));
    m_window->scene()->selectObjects({customer, address});

    auto *left = m_window->findChild<QDoubleSpinBox *>(QStringLiteral("leftSpin"));
    QVERIFY(left);
    QCOMPARE(left->value(), before.object(customer)->geometry.x());
    left->setFocus();
    left->selectAll();
    // Typing replaces the selected text; Return commits, moving both objects' left edges to 12.34
    // mm while keeping their widths.
    QTest::keyClicks(left, QStringLiteral("12.34"));
    QTest::keyClick(left, Qt::Key_Return);
    QCOMPARE(document->report().object(customer)->geometry.x(), 12.34);
    QCOMPARE(document->report().object(address)->geometry.x(), 12.34);
    QCOMPARE(document->report().object(address)->geometry.width(),
             before.object(address)->geometry.width());
    QCOMPARE(document->undoStack()->count(), 1); // both objects in one step

    auto *bold = m_window->findChild<QCheckBox *>(QStringLiteral("boldCheck"));
    // A second undo step that sets bold on both objects and leaves every other font value as it
    // was.
    QTest::mouseClick(bold, Qt::LeftButton);
    QVERIFY(document->report().object(customer)->style.font.bold);
    QVERIFY(document->report().object(address)->style.font.bold);
    // Each keeps its own size and family: only bold changed.
    QCOMPARE(document->report().object(address)->style.font.pointSize,
             before.object(address)->style.font.pointSize);

    // The format combo is editable; its text is typed through the line edit and committed with
    // Return as the third step.
    auto *format = m_window->findChild<QComboBox *>(QStringLiteral("formatCombo"));
    format->setFocus();
    format->lineEdit()->selectAll();
    QTest::keyClicks(format->lineEdit(), QStringLiteral("%2.2m"));
    QTest::keyClick(format->lineEdit(), Qt::Key_Return);
    QCOMPARE(document->report().object(customer)->format.pattern(), QStringLiteral("%2.2m"));
    QCOMPARE(document->undoStack()->count(), 3);

    while (document->undoStack()->canUndo())
        document->undoStack()->undo();
    QVERIFY(document->report() == before);
}

void TestDesignerWindow::previewGetsTheEditedReport()
{
    int calls = 0;
    report::Report shown;
    // Replaces what the preview action runs; the lambda captures by reference, so it may only run
    // while this test is active.
    m_window->setPreviewFunction([&](const report::Report &edited, report::Dataset *) {
        ++calls;
        shown = edited;
    });
    const int id = objectWithText(m_window->document()->report(), QStringLiteral("顾客名称\""));
    m_window->scene()->selectObjects({id});
    // One Shift+Down makes the document modified, so the preview can be checked to carry an
    // unsaved change.
    QTest::keyClick(m_window->view(), Qt::Key_Down, Qt::ShiftModifier);
    m_window->action(QStringLiteral("preview"))->trigger();
    QCOMPARE(calls, 1);
    QVERIFY(shown == m_window->document()->report());
    QVERIFY(m_window->document()->isModified()); // previewing does not save
}

// Simulates a drag from outside by sending enter, move and drop events straight to the viewport
// with the field MIME type.
void TestDesignerWindow::fieldDroppedOnBand()
{
    DesignScene *scene = m_window->scene();
    const report::Band &master = m_window->document()->report().page(0).bands.at(1);
    const int masterId = master.id;
    // Counted before the drop, since master refers into the document's report.
    const int count = int(master.objects.size());
    // Dropped 150.3 mm across and 2.2 mm down the master band: the grid makes it 150 and 2.
    const QPointF at = scene->bandOrigin(masterId) + QPointF(150.3, 2.2);
    QWidget *viewport = m_window->view()->viewport();
    const QPoint pos = viewportPoint(at);
    QMimeData data;
    // The payload is the field reference as UTF-8, the text the new object receives.
    data.setData(QString::fromLatin1(DesignScene::FieldMimeType),
                 QStringLiteral("[frxDBDataset1.\"备注\"]").toUtf8());
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // An unaccepted move would mean the view refuses a drop at that point.
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    // Looked up again after the drop instead of through master.
    const report::Band *band = m_window->document()->report().band(masterId);
    QCOMPARE(band->objects.size(), count + 1);
    // The new object is appended as the band's last.
    const report::ReportObject &added = band->objects.last();
    QCOMPARE(added.text, QStringLiteral("[frxDBDataset1.\"备注\"]"));
    COMPARE_MM(added.geometry.x(), 150.0);
    COMPARE_MM(added.geometry.y(), 2.0);
    QCOMPARE(scene->selectedObjectIds(), QList<int>{added.id});
}

// Double-clicking an object opens its text in the editor with focus; Ctrl+Return commits the typed
// text as one undo step.
void TestDesignerWindow::doubleClickEditsText()
{
    DesignScene *scene = m_window->scene();
    const int id = objectWithText(m_window->document()->report(), QStringLiteral("备注："));
    QWidget *viewport = m_window->view()->viewport();
    // Its left end: further right its field overlaps it.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier,
                       viewportPoint(scene->objectSceneRect(id).topLeft() + QPointF(3.0, 2.5)));
    auto *text = m_window->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"));
    QVERIFY(text->hasFocus());
    QTest::keyClicks(text, QStringLiteral("Note:"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_window->document()->report().object(id)->text, QStringLiteral("Note:"));
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
}

// The page setup dialog runs its own modal loop inside trigger(); the zero timer fires within it,
// fills the dialog and accepts it.
void TestDesignerWindow::pageSetupDialog()
{
    const report::Report before = m_window->document()->report();
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("paperWidth"))->setValue(241.0);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("paperHeight"))->setValue(139.7);
        dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->setChecked(true);
        // A custom size: the paper list says so.
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("paperCombo"))->currentText(),
                 QStringLiteral("自定义"));
        dialog->accept();
    });
    m_window->action(QStringLiteral("pageSetup"))->trigger();
    const report::Page &page = m_window->document()->report().page(0);
    // The stored paper size keeps the typed width and height, the orientation is stored
    // separately, and the margins stay unchanged.
    QCOMPARE(page.paperSize, QSizeF(241.0, 139.7));
    QCOMPARE(page.orientation, report::Page::Orientation::Landscape);
    QCOMPARE(page.margins, before.page(0).margins);
    // The view follows: the paper item is now as wide as the landscape sheet.
    QCOMPARE(m_window->scene()->bandSceneRect(page.bands.first().id).width(),
             page.size().width() - page.margins.left() - page.margins.right());
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
}

// Double-clicking the footer in the label column left of the page opens the band settings; the
// dialog changes name, height and type, and the band keeps its objects.
void TestDesignerWindow::bandLabelDoubleClickOpensSettings()
{
    DesignScene *scene = m_window->scene();
    const report::Report before = m_window->document()->report();
    const int footer = before.page(0).bands.at(2).id;
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("bandName"))->setText(QStringLiteral("Bottom"));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("bandHeight"))->setValue(30.5);
        auto *type = dialog->findChild<QComboBox *>(QStringLiteral("bandType"));
        // The type combo holds each band type's enum value as item data, found here with findData.
        type->setCurrentIndex(type->findData(int(report::BandType::ReportSummary)));
        dialog->accept();
    });
    const QRectF strip = scene->bandSceneRect(footer);
    QTest::mouseDClick(m_window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       viewportPoint(QPointF(-15.0, strip.center().y())));
    const report::Band *band = m_window->document()->report().band(footer);
    QCOMPARE(band->name, QStringLiteral("Bottom"));
    QCOMPARE(band->height, 30.5);
    QCOMPARE(band->type, report::BandType::ReportSummary);
    QCOMPARE(band->objects, before.band(footer)->objects);
    QCOMPARE(m_window->document()->undoStack()->count(), 1);
    m_window->document()->undoStack()->undo();
    QVERIFY(m_window->document()->report() == before);
}

// Yes saves and closes, No closes without writing, and Cancel leaves the window open.
void TestDesignerWindow::closePrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no discards and closes") << int(QMessageBox::No) << true << false;
    QTest::newRow("cancel stays") << int(QMessageBox::Cancel) << false << false;
}

void TestDesignerWindow::closePrompt()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    // File bytes before the edit, empty if the file cannot be opened, so the No and Cancel rows
    // can prove nothing was written.
    const QByteArray fileBefore = [&] {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const int id = objectWithText(m_window->document()->report(), QStringLiteral("顾客名称\""));
    m_window->scene()->selectObjects({id});
    // One Shift+Right makes the document modified, which is what makes close() ask.
    QTest::keyClick(m_window->view(), Qt::Key_Right, Qt::ShiftModifier);
    const report::Report edited = m_window->document()->report();

    QString shown;
    answerNextMessageBox(QMessageBox::StandardButton(answer), &shown);
    // close() returns false when the answer keeps the window open.
    QCOMPARE(m_window->close(), closed);
    // The box title and text joined by '|'; the text names only the file, not its folder.
    QCOMPARE(shown, QStringLiteral("确认|保存修改至 ") + QFileInfo(m_path).fileName() + QStringLiteral("?"));
    QCOMPARE(m_window->isVisible(), !closed);

    report::Report onDisk;
    report::loadTemplate(onDisk, m_path);
    if (saved) {
        QVERIFY(onDisk == edited);
        QVERIFY(!m_window->document()->isModified());
    } else {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A byte comparison, stricter than comparing reports: the file must not be rewritten at
        // all.
        QCOMPARE(file.readAll(), fileBefore);
    }
}

void TestDesignerWindow::saveFailureKeepsTheDesignerOpen()
{
    // Saving asks for a name (no file loaded) and the operator cancels: the designer stays.
    report::Report untitled = m_window->document()->report();
    // With no file name, saving must ask for one, and the asker below answers with an empty
    // string, which counts as cancelled.
    untitled.setFileName(QString());
    openOn(untitled);
    m_window->setFileNameAsker([](QWidget *, const QString &) { return QString(); });
    // Turns off word wrap on the address field, an edit that makes close() ask.
    m_window->document()->changeProperty(
        {objectWithText(untitled, QStringLiteral("地址\""))}, report::ObjectProperty::WordWrap,
        false);
    QString shown;
    answerNextMessageBox(QMessageBox::Yes, &shown);
    // Yes was chosen but the save did not happen, so close() refuses and the edit stays unsaved.
    QVERIFY(!m_window->close());
    QCOMPARE(shown, QStringLiteral("确认|保存修改至 Untitled.fr3?"));
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->document()->isModified());
}

// A missing file must leave a blank, unnamed report; ensurePage must give it one page with the
// defaults checked here, and the first save must create the file under a name typed without
// extension.
void TestDesignerWindow::missingTemplateGivesBlankPageAndSaveCreatesFile()
{
    QFile::remove(m_path);
    report::Report report = report::defaultReceiptTemplate(); // what a load must discard
    // Loading from a missing path empties a report that held content instead of keeping it.
    report::loadTemplate(report, m_path);
    QVERIFY(report.isEmpty());
    QVERIFY(report.fileName().isEmpty());
    ReportDesigner::ensurePage(report);
    QCOMPARE(report.pageCount(), 1);
    const report::Page &page = report.page(0);
    QCOMPARE(page.name, QStringLiteral("Page1"));
    QCOMPARE(page.margins, QMarginsF(10, 10, 10, 10));
    QCOMPARE(page.paperSize, ReportDesigner::defaultPaperSize());
    QVERIFY(page.bands.isEmpty());

    openOn(report);
    QString suggested;
    const QString chosen = m_dir.filePath(QStringLiteral("printpf")); // no extension typed
    m_window->setFileNameAsker([&](QWidget *, const QString &offered) {
        suggested = offered;
        return chosen;
    });
    // A band to work in, then Save.
    m_window->action(QStringLiteral("addBand%1").arg(int(report::BandType::ReportTitle)))->trigger();
    m_window->action(QStringLiteral("insertText"))->trigger();
    QVERIFY(m_window->save());
    QCOMPARE(suggested, m_path);
    // The asker returned the path without .fr3, yet the file now exists at m_path, which ends in
    // .fr3.
    QVERIFY(QFile::exists(m_path)); // ".fr3" forced onto the typed name
    report::Report reloaded;
    report::loadTemplate(reloaded, m_path);
    QVERIFY(reloaded == m_window->document()->report());
    QCOMPARE(reloaded.page(0).bands.size(), 1);
    // After the save, the window's prompt name is the new file.
    QCOMPARE(m_window->promptFileName(), m_path);
}

// ReportDesigner::design runs the designer modally over the given parent and returns only once it
// closes; the timer checks the state in the meantime.
void TestDesignerWindow::modalOverMainWindow()
{
    // Closes the window init() opened, so the active modal widget can only be the designer that
    // design() opens.
    cleanup();
    QWidget mainWindow;
    mainWindow.resize(300, 200);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    report::Report report;
    bool disabledMeanwhile = false;
    // Fires 50 ms later inside the designer's loop, checks that the parent is disabled and the
    // report shows a blank Page1, then closes the designer so design() returns.
    QTimer::singleShot(50, [&] {
        auto *window = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        disabledMeanwhile = !mainWindow.isEnabled();
        QCOMPARE(window->document()->report().page(0).name, QStringLiteral("Page1"));
        window->close();
    });
    ReportDesigner::design(report, m_dir.filePath(QStringLiteral("missing.fr3")), &mainWindow);
    QVERIFY(disabledMeanwhile);
    QVERIFY(mainWindow.isEnabled());
    // design() writes the blank page it added back into the caller's report.
    QCOMPARE(report.pageCount(), 1); // the blank page the designer was opened on
}

// Zoom, snap and grid settings made in one window must appear in the next one created.
void TestDesignerWindow::preferencesAreRemembered()
{
    m_window->view()->setZoom(2.0);
    // setChecked(true) followed by trigger() turns the checkable action off whatever its starting
    // state, and runs its triggered handlers.
    m_window->action(QStringLiteral("snap"))->setChecked(true);
    m_window->action(QStringLiteral("snap"))->trigger(); // off
    m_window->action(QStringLiteral("grid"))->setChecked(true);
    m_window->action(QStringLiteral("grid"))->trigger(); // off
    // Closing succeeds with no question box because nothing was edited.
    QVERIFY(m_window->close());
    // Created but never shown; the remembered settings are already in place at creation.
    std::unique_ptr<DesignerWindow> fresh(
        ReportDesigner::createWindow(m_window->document()->report(), m_path, nullptr, {}));
    QCOMPARE(fresh->view()->zoom(), 2.0);
    QVERIFY(!fresh->scene()->snapEnabled());
    QVERIFY(!fresh->scene()->gridVisible());
    QVERIFY(!fresh->action(QStringLiteral("snap"))->isChecked());
}

QTEST_MAIN(TestDesignerWindow)
#include "tst_designerwindow.moc"

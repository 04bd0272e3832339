// The designer keeps every object within the limits the template file has: boxes never get a
// negative extent, lines keep theirs; the property panel offers only what applies to the selected
// kind of object; pasting thousands of objects placed alike stays linear.

#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/objectclipboard.h"
#include "ui/designer/propertypanel.h"
#include "ui/designer/reportdesigner.h"

#include "report/objectlimits.h"
#include "report/report.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace designer;
using namespace Qt::StringLiterals;

namespace {

// Builds a bare object of the given kind and geometry; only text objects get a field expression as
// their text, and every other field keeps its default.
report::ReportObject makeObject(report::ObjectType type, const QString &name, const QRectF &g)
{
    report::ReportObject object;
    object.type = type;
    object.name = name;
    object.geometry = g;
    if (type == report::ObjectType::Text)
        object.text = u"[frxDBDataset1.\"顾客名称\"]"_s;
    return object;
}

// One band holding a text, a line, a rectangle and a picture, in that order.
report::Report fourKinds()
{
    report::Report report;
    report::Page page;
    page.name = u"Page1"_s;
    report::Band band;
    band.name = u"MasterData1"_s;
    band.height = 40;
    band.objects = {makeObject(report::ObjectType::Text, u"Memo1"_s, QRectF(10, 5, 40, 0.2)),
                    makeObject(report::ObjectType::Line, u"Line1"_s, QRectF(10, 15, 40, 0.2)),
                    makeObject(report::ObjectType::Rectangle, u"Shape1"_s, QRectF(60, 5, 20, 0.2)),
                    makeObject(report::ObjectType::Picture, u"Picture1"_s, QRectF(90, 5, 20, 0.2))};
    page.bands.append(band);
    report.addPage(page);
    return report;
}

// Looks only at the first band of the first page, which is where fourKinds puts every object, and
// returns -1 when no object there has the name.
int idOf(const report::Report &report, const QString &name)
{
    for (const report::ReportObject &object : report.page(0).bands.first().objects) {
        if (object.name == name)
            return object.id;
    }
    return -1;
}

} // namespace

class TestDesignerLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void editsKeepObjectsWithinLimits_data();
    void editsKeepObjectsWithinLimits();
    void panelShowsWhatAppliesToTheKind_data();
    void panelShowsWhatAppliesToTheKind();
    void panelShowsNothingWithoutSelection();
    void manyAlikeMoveOffEachOther();
    void pasteThousandsAlike();

private:
    // Holds the template path handed to each window, so nothing is written beside the sources.
    QTemporaryDir m_dir;
    DesignerWindow *m_window = nullptr;
};

// Each test gets a fresh window on a new copy of fourKinds, so edits made by one row never carry
// into the next.
void TestDesignerLimits::init()
{
    m_window = ReportDesigner::createWindow(fourKinds(), m_dir.filePath(u"printpf.fr3"_s),
                                            nullptr, {});
    m_window->resize(1200, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The view has focus, so key presses such as Ctrl+Up and Ctrl+V reach the designer the same
    // way typed keys would.
    m_window->view()->setFocus();
}

void TestDesignerLimits::cleanup()
{
    // Marks the undo stack clean before the window closes, so the edits a test made are not left
    // pending on it.
    m_window->document()->undoStack()->setClean();
    m_window->close();
    delete m_window;
    m_window = nullptr;
}

// The expected geometries show the rule: text, rectangle and picture never go below zero in width
// or height, while a line keeps a negative extent.
void TestDesignerLimits::editsKeepObjectsWithinLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QRectF>("expected");
    // Each object starts 0.2 mm high; Ctrl+Up takes 0.1 mm off its height per press.
    QTest::newRow("text, Ctrl+Up") << u"Memo1"_s << u"ctrl+up"_s << QRectF(10, 5, 40, 0);
    // 0.2 - 5 × 0.1 = -0.3; the line keeps the negative height that the other three kinds stop at
    // zero.
    QTest::newRow("line, Ctrl+Up") << u"Line1"_s << u"ctrl+up"_s << QRectF(10, 15, 40, -0.3);
    QTest::newRow("rectangle, Ctrl+Up") << u"Shape1"_s << u"ctrl+up"_s << QRectF(60, 5, 20, 0);
    QTest::newRow("picture, Ctrl+Up") << u"Picture1"_s << u"ctrl+up"_s << QRectF(90, 5, 20, 0);
    QTest::newRow("text, panel width -5") << u"Memo1"_s << u"panel"_s << QRectF(10, 5, 0, 0.2);
    QTest::newRow("line, panel width -5") << u"Line1"_s << u"panel"_s << QRectF(10, 15, -5, 0.2);
    // The x of -1e9 stops at -10000, and the text's width of -7 and height of -1e9 both stop at 0.
    QTest::newRow("text, drag past the edge")
        << u"Memo1"_s << u"geometry"_s << QRectF(-10000, 5, 0, 0);
    // The line keeps its width of -7, but its height still stops at -10000, the same bound that x
    // stops at.
    QTest::newRow("line, drag past the edge")
        << u"Line1"_s << u"geometry"_s << QRectF(-10000, 15, -7, -10000);
}

// Runs one edit on the named object, then checks the result twice: once in the document and once
// after a write and read of the template.
void TestDesignerLimits::editsKeepObjectsWithinLimits()
{
    QFETCH(QString, name);
    QFETCH(QString, edit);
    QFETCH(QRectF, expected);
    DesignDocument *document = m_window->document();
    const int id = idOf(document->report(), name);
    m_window->scene()->selectObjects({id});
    if (edit == u"ctrl+up") {
        // Five presses take the 0.2 mm height through zero, so every kind meets the lower bound.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(m_window->view(), Qt::Key_Up, Qt::ControlModifier);
    } else if (edit == u"panel") {
        // Setting the spin box value directly drives the same path as typing a width into the
        // panel.
        auto *width = m_window->findChild<QDoubleSpinBox *>(u"widthSpin"_s);
        QVERIFY(width);
        width->setValue(-5);
    } else {
        // What a drag or a nudge hands the document when it runs far past every edge.
        document->changeGeometries({{id, QRectF(-1e9, document->report().object(id)->geometry.y(),
                                                -7, -1e9)}},
                                   0, u"拖动"_s);
    }
    // The clamping must already hold in the document itself, not only in the template written from
    // it.
    QCOMPARE(document->report().object(id)->geometry, expected);
    // Whatever the designer holds is written and printed.
    const report::Report readBack =
        report::TemplateReader::read(report::TemplateWriter::toByteArray(document->report()));
    QCOMPARE(readBack.object(id)->geometry, expected);
}

// Each row lists editors that must be visible and editors that must be hidden for the selection;
// widthSpin is in neither list.
void TestDesignerLimits::panelShowsWhatAppliesToTheKind_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList textOnly = {u"textEdit"_s, u"fontFamily"_s, u"fontSize"_s, u"boldCheck"_s,
                                  u"hAlign"_s, u"shrinkToFit"_s, u"formatCombo"_s};
    const QStringList always = {u"nameEdit"_s, u"leftSpin"_s, u"heightSpin"_s, u"frameWidth"_s};
    QTest::newRow("text") << QStringList{u"Memo1"_s}
                          << always + textOnly + QStringList{u"frameSides"_s, u"fill"_s}
                          << QStringList{u"keepAspect"_s};
    QTest::newRow("line") << QStringList{u"Line1"_s} << always
                          << textOnly + QStringList{u"frameSides"_s, u"fill"_s, u"keepAspect"_s};
    QTest::newRow("rectangle") << QStringList{u"Shape1"_s} << always + QStringList{u"fill"_s}
                               << textOnly + QStringList{u"frameSides"_s, u"keepAspect"_s};
    QTest::newRow("picture") << QStringList{u"Picture1"_s}
                             << always + QStringList{u"frameSides"_s, u"keepAspect"_s}
                             << textOnly + QStringList{u"fill"_s};
    // Several kinds: only what applies to all of them.
    QTest::newRow("text and line") << QStringList{u"Memo1"_s, u"Line1"_s} << always
                                   << textOnly + QStringList{u"fill"_s, u"frameSides"_s};
}

void TestDesignerLimits::panelShowsWhatAppliesToTheKind()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QList<int> ids;
    for (const QString &name : names)
        ids.append(idOf(m_window->document()->report(), name));
    m_window->scene()->selectObjects(ids);
    auto *panel = m_window->findChild<PropertyPanel *>(u"propertyPanel"_s);
    QVERIFY(panel);
    for (const QString &editor : shown) {
        auto *widget = panel->findChild<QWidget *>(editor);
        // isVisibleTo(panel) checks the editor's own visibility relative to the panel, apart from
        // whether the window itself is shown.
        QVERIFY2(widget && widget->isVisibleTo(panel), qPrintable(editor));
    }
    for (const QString &editor : hidden) {
        auto *widget = panel->findChild<QWidget *>(editor);
        QVERIFY2(widget && !widget->isVisibleTo(panel), qPrintable(editor));
    }
    // Setting this variable saves a picture of the panel for each single-kind row, named after the
    // row's data tag.
    const QString shots = qEnvironmentVariable("PIAOJU_SCREENSHOTS");
    if (!shots.isEmpty() && names.size() == 1) {
        panel->grab().save(QDir(shots).filePath(u"propertypanel-%1.png"_s
                                                     .arg(QString::fromLatin1(QTest::currentDataTag()))));
    }
}

// Shows the text editors first, so the later check proves they were hidden, not never shown.
void TestDesignerLimits::panelShowsNothingWithoutSelection()
{
    auto *panel = m_window->findChild<PropertyPanel *>(u"propertyPanel"_s);
    const int text = idOf(m_window->document()->report(), u"Memo1"_s);
    m_window->scene()->selectObjects({text});
    QVERIFY(panel->findChild<QWidget *>(u"fontFamily"_s)->isVisibleTo(panel));
    // The selected object goes away: nothing of it stays on the panel.
    m_window->document()->removeObjects({text}, u"删除"_s);
    m_window->scene()->selectObjects({});
    for (const char *editor : {"nameEdit", "textEdit", "leftSpin", "widthSpin", "fontFamily",
                               "frameWidth", "fill", "keepAspect"}) {
        auto *widget = panel->findChild<QWidget *>(QString::fromLatin1(editor));
        QVERIFY2(widget && !widget->isVisibleTo(panel), editor);
    }
}

void TestDesignerLimits::manyAlikeMoveOffEachOther()
{
    // Thousands of copies onto as many objects in the same place: every copy finds its own place
    // one offset further on (a search that starts over for each would take minutes).
    constexpr int Count = 20000;
    const QRectF place(10, 5, 40, 5);
    // Every taken rectangle is the same place, so each copy that overlaps must move past all the
    // earlier ones.
    const QList<QRectF> taken(Count, place);
    QList<report::ReportObject> objects(
        Count, makeObject(report::ObjectType::Text, u"Memo1"_s, place));
    objects.append(makeObject(report::ObjectType::Line, u"Line1"_s, QRectF(0, 0, 1, 1)));
    // With an offset of 2.0, copy i lands at place + 2(i+1): copy 0 at (12, 7), copy 1 at (14, 9),
    // the last at 40000 beyond the start.
    ObjectClipboard::moveOffTaken(objects, taken, 2.0);
    // The band's own objects all share one place, so the first copy goes one offset off it.
    for (int i : {0, 1, Count / 2, Count - 1})
        QCOMPARE(objects.at(i).geometry, place.translated(2.0 * (i + 1), 2.0 * (i + 1)));
    // The line does not overlap any taken rectangle, so it is not moved.
    QCOMPARE(objects.last().geometry, QRectF(0, 0, 1, 1)); // alone: stays
}

void TestDesignerLimits::pasteThousandsAlike()
{
    constexpr int Count = 2000;
    const QList<report::ReportObject> objects(
        Count, makeObject(report::ObjectType::Text, u"Memo1"_s, QRectF(10, 5, 40, 5)));
    // Puts 2000 identical text objects, all named Memo1, on the system clipboard for Ctrl+V to
    // paste.
    QApplication::clipboard()->setMimeData(ObjectClipboard::toMimeData(objects));
    DesignDocument *document = m_window->document();
    const int bandId = document->report().page(0).bands.first().id;
    // Selecting Memo1 makes its band the current one, which is where the paste must land.
    m_window->scene()->selectObjects({idOf(document->report(), u"Memo1"_s)});
    QVERIFY(m_window->scene()->currentBandId() == bandId);
    // Counted before the paste, so the comparison below checks that exactly Count objects were
    // added.
    const qsizetype before = document->report().page(0).bands.first().objects.size();
    QTest::keyClick(m_window->view(), Qt::Key_V, Qt::ControlModifier);
    const report::Band &band = document->report().page(0).bands.first();
    QCOMPARE(band.objects.size(), before + Count);
    // After the paste, the pasted objects are the selection and nothing else is.
    QCOMPARE(m_window->scene()->selectedObjectIds().size(), Count);
    QSet<QString> names;
    for (const report::ReportObject &object : band.objects)
        names.insert(object.name);
    // A set collapses equal names, so this holds only if the paste renamed every copy of Memo1 and
    // none clashes with the band's own objects.
    QCOMPARE(names.size(), band.objects.size()); // every pasted object has a name of its own
    // The whole paste is one undo step, not one step per object.
    QCOMPARE(document->undoStack()->count(), 1);
}

QTEST_MAIN(TestDesignerLimits)
#include "tst_designerlimits.moc"

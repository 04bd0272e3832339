// Barcodes in the designer: the property rows edit them one undo step at a time, the design view
// draws the code itself (with sample data in place of fields), a code that would not print is
// marked with its reason, and the receipt-number code goes into a free corner when asked for.

#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designitems.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/reportdesigner.h"

#include "report/defaulttemplate.h"
#include "report/report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace designer;

// QTest calls cleanup after every test slot, so each test starts without a designer window.
class TestBarcodeDesign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void propertyRowsEditOneUndoStepEach();
    void designViewDrawsTheCode();
    void unprintableCodeIsMarkedWithItsReason();
    void receiptNumberCodeGoesToAFreeCorner();
    void receiptNumberCodeNeedsAFreeCorner();

private:
    // The shipped receipt with one barcode in its title; returns the barcode's id.
    int open(const QSizeF &size, const QString &content);
    // Replaces any open designer window with one on this report, at zoom 2, and waits until it is
    // on screen.
    void open(const report::Report &report);

    // One temporary folder for the whole test object; every window is given printpf.fr3 inside it
    // as its file name.
    QTemporaryDir m_dir;
    DesignerWindow *m_window = nullptr;
};

// Marking the undo stack clean leaves the document with no unsaved edits before its window is
// deleted.
void TestBarcodeDesign::cleanup()
{
    if (m_window)
        m_window->document()->undoStack()->setClean();
    delete m_window;
    m_window = nullptr;
}

void TestBarcodeDesign::open(const report::Report &report)
{
    // Deleting the previous window first keeps only one window at a time when a test opens twice.
    delete m_window;
    m_window = ReportDesigner::createWindow(report, m_dir.filePath(u"printpf.fr3"_qs), nullptr, {});
    m_window->view()->setZoom(2.0);
    m_window->resize(1200, 900);
    m_window->show();
    // A failing QVERIFY here only returns from this helper, and the calling test then goes on with
    // the window it has.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// Appends a barcode to the first band of the shipped receipt, which the file's notes call its
// title, and opens it.
int TestBarcodeDesign::open(const QSizeF &size, const QString &content)
{
    report::Report report = report::defaultReceiptTemplate();
    report::ReportObject code;
    code.type = report::ObjectType::Barcode;
    code.name = u"票号二维码"_qs;
    // The box starts 150 mm from the left and 2 mm from the top of the band.
    code.geometry = QRectF(QPointF(150, 2), size);
    code.text = content;
    report.page(0).bands[0].objects.append(code);
    open(report);
    // The id is read from the local copy, which the other open takes by const reference, so it is
    // the id the object had before the designer got it.
    return report.page(0).bands[0].objects.last().id;
}

// Each property row change must push exactly one undo command, and undoing must bring the panel
// back along with the report.
void TestBarcodeDesign::propertyRowsEditOneUndoStepEach()
{
    const int id = open(QSizeF(30, 20), u"[frxDBDataset1.\"发票号码\"]"_qs);
    DesignDocument *document = m_window->document();
    const report::Report before = document->report();
    m_window->scene()->selectObjects({id});

    auto *symbology = m_window->findChild<QComboBox *>(u"symbologyCombo"_qs);
    QVERIFY(symbology && symbology->isVisible());
    // The object was given no symbology, so the panel shows the one the report reads for it, "qr".
    QCOMPARE(symbology->currentData().toString(), u"qr"_qs);
    symbology->setFocus();
    // Moving the combo down one entry changes the value at once, with no confirm step, and makes
    // one undo command.
    QTest::keyClick(symbology, Qt::Key_Down); // the next one: Code 128
    QCOMPARE(document->report().object(id)->barcode.symbology, u"code128"_qs);

    auto *humanReadable = m_window->findChild<QCheckBox *>(u"humanReadableCheck"_qs);
    QVERIFY(humanReadable->isEnabled()); // a linear code now
    QTest::mouseClick(humanReadable, Qt::LeftButton);
    QVERIFY(document->report().object(id)->barcode.humanReadable);
    QCOMPARE(document->undoStack()->count(), 2);

    document->undoStack()->undo();
    QVERIFY(!document->report().object(id)->barcode.humanReadable);
    QCOMPARE(document->report().object(id)->barcode.symbology, u"code128"_qs);
    document->undoStack()->undo();
    // Two undos bring back the whole report exactly, not just the two edited fields.
    QVERIFY(document->report() == before);
    QCOMPARE(symbology->currentData().toString(), u"qr"_qs); // the panel follows
    document->undoStack()->redo();
    QCOMPARE(document->report().object(id)->barcode.symbology, u"code128"_qs);
}

// The field shows as sample data, encoded: dark modules fill the box, not an outline.
void TestBarcodeDesign::designViewDrawsTheCode()
{
    const int id = open(QSizeF(20, 20), u"[frxDBDataset1.\"发票号码\"]"_qs);
    // render maps this scene rectangle onto the full 400 by 400 image, and keeps the aspect ratio
    // by default, so a square box fills the image.
    const QRectF box = m_window->scene()->objectSceneRect(id);
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The painter's scope ends here so painting is finished before the pixels are read.
        m_window->scene()->render(&painter, QRectF(0, 0, 400, 400), box);
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 60;
    }
    // A QR code is about half dark within its symbol; its quiet zone and the box's margin are not.
    QVERIFY2(dark > image.width() * image.height() / 6, qPrintable(QString::number(dark)));
}

void TestBarcodeDesign::unprintableCodeIsMarkedWithItsReason()
{
    // A long link in a 5 mm box gives modules smaller than two dots at 300 dpi, about 0.17 mm,
    // which allows fewer than 30 modules across.
    const int id = open(QSizeF(5, 5), u"https://fp.example.cn/verify?no=[frxDBDataset1.\"发票号码\"]"_qs);
    m_window->scene()->selectObjects({id});
    auto *problem = m_window->findChild<QLabel *>(u"barcodeProblem"_qs);
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(u"不到 300 dpi 的两个点"_qs), qPrintable(problem->text()));

    ObjectItem *item = nullptr;
    // Scans every scene item for the object's item by its type and id; if several matched, the
    // last one found would be kept.
    for (QGraphicsItem *candidate : m_window->scene()->items()) {
        if (candidate->type() == ObjectItemType && static_cast<ObjectItem *>(candidate)->objectId() == id)
            item = static_cast<ObjectItem *>(candidate);
    }
    QVERIFY(item);
    QVERIFY(item->toolTip().contains(u"不到 300 dpi 的两个点"_qs));

    // Made large enough, the mark goes.
    m_window->document()->changeProperty(
        {id}, report::ObjectProperty::Geometry,
        [](const report::ReportObject &object) { return QVariant(QRectF(object.geometry.topLeft(), QSizeF(30, 30))); },
        u"修改位置和大小"_qs);
    // The label and tooltip are checked with no wait, so both must update as part of the property
    // change.
    QVERIFY(!problem->isVisible());
    QVERIFY(!item->toolTip().contains(u"dpi"_qs));
}

// The action must add a single undo step, select the new code, bind it to the receipt number field
// and put it in the title band.
void TestBarcodeDesign::receiptNumberCodeGoesToAFreeCorner()
{
    open(report::defaultReceiptTemplate());
    DesignDocument *document = m_window->document();
    const report::Report before = document->report();
    m_window->action(u"insertReceiptNumberCode"_qs)->trigger();
    QCOMPARE(document->undoStack()->count(), 1);
    const QList<int> selected = m_window->scene()->selectedObjectIds();
    QCOMPARE(selected.size(), 1);
    const report::ReportObject *code = document->report().object(selected.first());
    QCOMPARE(code->type, report::ObjectType::Barcode);
    QCOMPARE(code->text, u"[frxDBDataset1.\"发票号码\"]"_qs);
    const report::Band &title = document->report().page(0).bands.first();
    QCOMPARE(document->report().bandOfObject(code->id), title.id);
    // The top-right corner of the 190 mm wide title, clear of every other object.
    QCOMPARE(code->geometry, QRectF(169, 1, 20, 20));
    for (const report::ReportObject &other : title.objects) {
        if (other.id != code->id)
            QVERIFY(!other.geometry.intersects(code->geometry));
    }
    document->undoStack()->undo();
    QVERIFY(document->report() == before);
}

// A rectangle covering the whole title band leaves no free corner, so the action must add nothing
// at all.
void TestBarcodeDesign::receiptNumberCodeNeedsAFreeCorner()
{
    report::Report report = report::defaultReceiptTemplate();
    report::Band &title = report.page(0).bands.first();
    report::ReportObject cover;
    cover.type = report::ObjectType::Rectangle;
    cover.geometry = QRectF(0, 0, 190, title.height);
    title.objects.append(cover);
    open(report);
    m_window->action(u"insertReceiptNumberCode"_qs)->trigger();
    // A count of zero shows no undo command was pushed, so the report is left as it was.
    QCOMPARE(m_window->document()->undoStack()->count(), 0);
}

QTEST_MAIN(TestBarcodeDesign)
#include "tst_barcodedesign.moc"

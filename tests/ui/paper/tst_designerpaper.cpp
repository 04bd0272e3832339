/*
 * Opens real designer windows on small reports and checks the pre-printed paper features by
 * counting coloured pixels in a grab of the view. open() builds, shows and fits each window to its
 * page. grab() flushes pending events before it grabs the viewport. pixels() counts every second
 * pixel in each direction that matches pure green (the scan drawn under the page) or pure red (the
 * mark on overflowing text). Undo and redo are checked against both the document's report and the
 * pixels, so a change that updates the model but not the drawing still fails.
 */
#include "previewtesthelpers.h"

#include "report/defaulttemplate.h"
#include "report/report.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/reportdesigner.h"
#include "ui/paper/backgrounddialog.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace designer;

// The pre-printed paper pieces inside the designer: the scanned form under the page, the red mark
// on texts that do not fit, the shrink-to-fit option.
class TestDesignerPaper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backgroundIsRegisteredAsOneUndoStep();
    void overflowingTextIsMarked();
    void shrinkToFitIsAnUndoableOption();

private:
    // Returns an empty pointer when the window is never exposed, so each caller must QVERIFY the
    // result before using it.
    std::unique_ptr<DesignerWindow> open(const report::Report &report);
    // Owns the folder for the template file path given to each window; it lives as long as the
    // test object, so windows from all three tests share it.
    QTemporaryDir m_dir;
};

namespace {

// A solid 124 x 175 pixel PNG of one colour, so any pixel of that colour in the view can only come
// from the background scan.
QByteArray scan(const QColor &colour)
{
    QImage image(124, 175, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Pixels of exactly one colour family: the scan is pure green, the overflow mark pure red.
int pixels(const QImage &image, bool (*match)(const QColor &))
{
    // Only every second row and column is sampled, so a count is about a quarter of the matching
    // area; the thresholds of 1000 and 20 are sample counts, not pixel counts.
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (match(image.pixelColor(x, y)))
                ++count;
    return count;
}

bool green(const QColor &c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool red(const QColor &c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; }

QImage grab(DesignerWindow &window)
{
    // Lets queued repaints run first, so the grab shows the state after the last model change and
    // not the one before it.
    QCoreApplication::processEvents();
    return window.view()->viewport()->grab().toImage();
}

// One title band with one literal text in a box too small for it.
report::Report tightText(bool shrink)
{
    // A 40 x 5 mm box holding a long literal is far too small for it; with shrink set, the same
    // box carries style.shrinkToFit, and that flag is the only difference the overflow test relies
    // on.
    report::Report report;
    report::Page page;
    report::Band band;
    band.type = report::BandType::ReportTitle;
    band.height = 30;
    report::ReportObject text = report::ReportObject::makeText(
        QStringLiteral("Memo1"), QRectF(10, 5, 40, 5),
        QStringLiteral("北京泓穆科技有限公司第一分公司驻上海市浦东新区办事处"));
    text.style.shrinkToFit = shrink;
    band.objects.append(text);
    page.bands.append(band);
    report.addPage(page);
    return report;
}

} // namespace

std::unique_ptr<DesignerWindow> TestDesignerPaper::open(const report::Report &report)
{
    std::unique_ptr<DesignerWindow> window(ReportDesigner::createWindow(
        report, m_dir.filePath(QStringLiteral("printpf.fr3")), nullptr, {}));
    window->resize(1000, 900);
    window->show();
    // A window that is never exposed yields a null pointer, which the calling test's QVERIFY turns
    // into a failure.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    // Fitting the whole page into the viewport puts every object in the grab, whatever page size
    // the report has.
    window->view()->zoomToFitPage();
    return window;
}

void TestDesignerPaper::backgroundIsRegisteredAsOneUndoStep()
{
    const auto window = open(report::defaultReceiptTemplate());
    QVERIFY(window);
    // The default template has no background, so no green may be drawn before the dialog runs.
    QCOMPARE(pixels(grab(*window), green), 0);

    // Through the menu entry: the operator picks the scan and two marks, then OK.
    bool answered = false;
    // The watcher can see the dialog more than once while it is open; answered makes it fill and
    // accept the dialog only on the first sighting.
    PreviewTest::ModalWatcher watcher([&](QWidget *modal) {
        auto *dialog = qobject_cast<BackgroundDialog *>(modal);
        if (!dialog || answered)
            return;
        answered = true;
        dialog->setImageData(scan(QColor(0, 255, 0)));
        dialog->setMark(0, QPointF(11.8, 11.8), QPointF(20, 20)); // 12 px per 20.3 mm: 15 dpi
        // Together with mark 0 this gives 100.4 px across 170 mm, about 0.59 px per mm; the left
        // edge then maps to 20 - 11.8 / 0.59, about 0 mm, which the placement check below expects.
        dialog->setMark(1, QPointF(112.2, 163.6), QPointF(190, 277));
        dialog->accept();
    });
    window->action(QStringLiteral("pageBackground"))->trigger();
    QVERIFY(answered);
    const report::PageBackground &background = window->document()->report().page(0).background;
    QVERIFY(!background.isEmpty());
    QVERIFY(qAbs(background.placement.left()) < 0.5);
    // The image and both marks, applied through one accepted dialog, must make a single undo
    // command, so one undo removes the whole background.
    QCOMPARE(window->document()->undoStack()->count(), 1);
    const int shown = pixels(grab(*window), green);
    QVERIFY2(shown > 1000, qPrintable(QString::number(shown)));

    window->document()->undoStack()->undo();
    QVERIFY(window->document()->report().page(0).background.isEmpty());
    QCOMPARE(pixels(grab(*window), green), 0);
    window->document()->undoStack()->redo();
    // Redo must restore a background equal to the one first placed, placement included, not just
    // any non-empty background.
    QCOMPARE(window->document()->report().page(0).background, background);
    QVERIFY(pixels(grab(*window), green) > 1000);
}

void TestDesignerPaper::overflowingTextIsMarked()
{
    // Without shrinking, the tight box must show the red mark; with shrinkToFit set, the same text
    // draws no mark.
    const auto tight = open(tightText(false));
    QVERIFY(tight);
    QVERIFY(pixels(grab(*tight), red) > 20);
    const auto shrunk = open(tightText(true));
    QVERIFY(shrunk);
    QCOMPARE(pixels(grab(*shrunk), red), 0);
    // Expressions as written are not measured: the receipt's fields stay unmarked.
    const auto receipt = open(report::defaultReceiptTemplate());
    QCOMPARE(pixels(grab(*receipt), red), 0);
}

void TestDesignerPaper::shrinkToFitIsAnUndoableOption()
{
    const auto window = open(tightText(false));
    QVERIFY(window);
    // The only object of the only band on the first page is the tight text, so this id selects it.
    const int id = window->document()->report().page(0).bands[0].objects[0].id;
    window->scene()->selectObjects({id});
    auto *box = window->findChild<QCheckBox *>(QStringLiteral("shrinkToFit"));
    QVERIFY(box && box->isEnabled() && !box->isChecked());
    // Clicking the box must both set the flag in the document and redraw without the mark; undo
    // then clears the flag, and the checkbox must follow the document rather than keep its own
    // state.
    box->click();
    QVERIFY(window->document()->report().object(id)->style.shrinkToFit);
    QCOMPARE(pixels(grab(*window), red), 0);
    window->document()->undoStack()->undo();
    QVERIFY(!window->document()->report().object(id)->style.shrinkToFit);
    QVERIFY(!box->isChecked());
}

QTEST_MAIN(TestDesignerPaper)
#include "tst_designerpaper.moc"

// The preview's outline with reports far beyond a receipt: thumbnails are drawn only for the rows
// in view and fit a fixed box, so neither a hundred thousand pages nor one sheet ten metres long
// costs more than a screenful of small pictures.

#include "report/preparedreportfile.h"
#include "ui/preview/outlinepanel.h"
#include "ui/preview/pageview.h"
#include "ui/preview/previewwindow.h"

#include "report/pagelimits.h"
#include "report/preparedreport.h"

#include <QAction>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestOutlinePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hundredThousandPagesDrawOnlyWhatShows();
    void thumbnailsFitTheirBox_data();
    void thumbnailsFitTheirBox();
};

namespace {

// How many rows of the outline the viewport shows at once, partly shown ones included.
int rowsInView(const OutlinePanel &outline)
{
    const int row = outline.sizeHintForRow(0);
    return outline.viewport()->height() / qMax(1, row) + 2;
}

} // namespace

void TestOutlinePanel::hundredThousandPagesDrawOnlyWhatShows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"blank.pjp"_s);
    report::PreparedReport blank;
    blank.pages.resize(report::PageLimits::MaxPages); // blank A4 sheets: about 2 MB on disk
    PreparedReportFile::save(blank, path);
    blank = {};

    PreviewWindow window(report::Report(), nullptr);
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.preparedCount(), 1); // the empty report's own run is over
    window.openPreparedReport(path);
    window.findChild<QAction *>(u"actionOutline"_s)->trigger();
    OutlinePanel *outline = window.outlinePanel();
    QVERIFY(outline->isVisible());
    QCOMPARE(outline->count(), report::PageLimits::MaxPages);
    QCOMPARE(window.pageView()->pageCount(), report::PageLimits::MaxPages);
    QCoreApplication::processEvents();
    QTRY_VERIFY(outline->thumbnailsBuilt() > 0);
    const int inView = rowsInView(*outline);
    QVERIFY2(outline->thumbnailsBuilt() <= inView,
             qPrintable(u"%1 thumbnails for %2 rows in view"_s.arg(outline->thumbnailsBuilt())
                            .arg(inView)));

    // Going to the last page draws the rows around it, not those on the way.
    window.pageView()->goToPage(report::PageLimits::MaxPages - 1);
    outline->setCurrentPage(report::PageLimits::MaxPages - 1);
    outline->viewport()->repaint();
    QVERIFY(outline->thumbnailsBuilt() <= 2 * inView);
    qInfo("%d thumbnails drawn for %d pages, %d rows in view", outline->thumbnailsBuilt(),
          outline->count(), inView);
    QCOMPARE(outline->currentIndex().row(), report::PageLimits::MaxPages - 1);

    // A click on a row goes to its page.
    const QModelIndex row = outline->model()->index(report::PageLimits::MaxPages - 2, 0);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(row).center());
    QCOMPARE(window.pageView()->currentPage(), report::PageLimits::MaxPages - 2);
}

void TestOutlinePanel::thumbnailsFitTheirBox_data()
{
    QTest::addColumn<QSizeF>("sheet"); // mm
    QTest::addColumn<QSize>("expected"); // pixels
    const int w = OutlinePanel::ThumbnailWidth;
    const int h = OutlinePanel::ThumbnailHeight;
    QVERIFY(qRound(w * 297.0 / 210.0) <= h);
    QTest::newRow("A4") << QSizeF(210, 297) << QSize(w, qRound(w * 297.0 / 210.0));
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << QSize(w, qRound(w * 210.0 / 297.0));
    // Ten metres of paper one millimetre wide: a sliver, not 120 × 1.2 million pixels.
    QTest::newRow("1 x 10000 mm") << QSizeF(1, 10000) << QSize(1, h);
    QTest::newRow("10000 x 1 mm") << QSizeF(10000, 1) << QSize(w, 1);
}

void TestOutlinePanel::thumbnailsFitTheirBox()
{
    QFETCH(QSizeF, sheet);
    QFETCH(QSize, expected);
    report::PreparedPage page;
    page.size = sheet;
    report::PreparedItem line;
    line.kind = report::PreparedItem::Kind::Line;
    line.rect = QRectF(QPointF(0, 0), sheet);
    page.items.append(line);
    const QImage image = OutlinePanel::thumbnail(
        page, QSize(OutlinePanel::ThumbnailWidth, OutlinePanel::ThumbnailHeight));
    QCOMPARE(image.size(), expected);

    // The same sheet in the preview, outline open: one thumbnail of that size.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.pjp"_s);
    report::PreparedReport prepared;
    prepared.pages.append(page);
    PreparedReportFile::save(prepared, path);
    PreviewWindow window(report::Report(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.preparedCount(), 1);
    window.openPreparedReport(path);
    window.findChild<QAction *>(u"actionOutline"_s)->trigger();
    QTRY_COMPARE(window.outlinePanel()->thumbnailsBuilt(), 1);
    QCOMPARE(window.outlinePanel()->thumbnailOf(0).size(), expected);
}

QTEST_MAIN(TestOutlinePanel)
#include "tst_outlinepanel.moc"

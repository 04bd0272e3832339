// The operator's whole path on a pre-printed form, with every piece the operator uses: a scan
// registered by piaoju-cli background, the designer opened on the result (its scan drawn where
// the registration put it, its snap rules the ones found), fields fitted by a double-click on a
// box, the template saved by the designer and printed by piaoju-cli print to the CUPS queue,
// whose PDF must put each fitted field inside its box. With PIAOJU_SCREENSHOT_DIR set, the
// designer windows are saved there.

#include "clirun.h"
#include "printqueue.h"

#include "memorydataset.h"
#include "syntheticscan.h"

#include "form/formboxes.h"
#include "form/formpaper.h"
#include "form/scanregistration.h"
#include "form/startingtemplate.h"
#include "report/defaulttemplate.h"
#include "report/fontspec.h"
#include "report/frame.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/preparedreport.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designitems.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/reportdesigner.h"
#include "ui/paper/backgrounddialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>

using namespace report;
using namespace designer;

class TestFormWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void smallFormScanFitPrint();
    void defaultTemplateOnItsScan();
    void designerMenuRegistersToThePagesPaper();

private:
    void open(const QString &templatePath);
    void screenshot(const QString &name);
    QPoint at(const QPointF &sceneMm) const;
    QPointF emptyPointIn(const QRectF &box) const;
    void drag(const QPointF &fromMm, const QPointF &toMm);
    double drawnScanError(const QList<QRectF> &boxes);

    QTemporaryDir m_dir;
    DesignerWindow *m_window = nullptr;
};

namespace {

int objectWithText(const Report &report, const QString &needle)
{
    for (const Band &band : report.page(0).bands) {
        for (const ReportObject &object : band.objects) {
            if (object.text.contains(needle))
                return object.id;
        }
    }
    return -1;
}

// Draws the form's scan (300 dpi JPEG on the scanner's grey lid, turned as given) into dir.
QString writeScan(const QTemporaryDir &dir, const SyntheticScan::Scan &scan)
{
    const QString path = dir.filePath(QStringLiteral("scan.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(scan.file) != scan.file.size())
        return {};
    return path;
}

// The worst distance (mm) between a box corner of the form and where the placement and rotation
// a template keeps put it.
double keptCornerError(const PageBackground &background, const SyntheticScan::Form &form,
                       const SyntheticScan::Scan &scan)
{
    const QImage scanImage = QImage::fromData(scan.file);
    const QSize keptPixels = QImage::fromData(background.imageData).size();
    // The kept image may be stored at a lower resolution than the scan.
    const QTransform scanToKept = QTransform::fromScale(
        double(keptPixels.width()) / scanImage.width(),
        double(keptPixels.height()) / scanImage.height());
    const QTransform kept = scanToKept * ScanRegistration::pixelToPage(background, keptPixels);
    double worst = 0;
    for (const QRectF &box : form.boxes) {
        for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(),
                                      box.bottomRight()})
            worst = qMax(worst, QLineF(kept.map(scan.pageToPixel.map(corner)), corner).length());
    }
    return worst;
}

// Registers the scan by the command line tool and checks what reached the template against the
// drawing: every box corner through the answer's pixelToPage and through the placement and
// rotation the template keeps, the answer's rule lists against the kept rules, and every line of
// the form longer than 20 mm among them. The worst corner error in mm goes to *cornerError.
void registerScan(const QString &templatePath, const QString &scanPath,
                  const SyntheticScan::Form &form, const SyntheticScan::Scan &scan,
                  double *cornerError)
{
    const Run registered = cli({QStringLiteral("background"), templatePath, scanPath});
    QVERIFY2(registered.exitCode == 0, qPrintable(registered.err));
    const QJsonObject answer = QJsonDocument::fromJson(registered.out).object();
    const QJsonArray m = answer.value(QStringLiteral("pixelToPage")).toArray();
    QCOMPARE(m.size(), 6);
    // x = a px + b py + c, y = d px + e py + f
    const QTransform answered(m[0].toDouble(), m[3].toDouble(), m[1].toDouble(), m[4].toDouble(),
                              m[2].toDouble(), m[5].toDouble());

    Report stored;
    loadTemplate(stored, templatePath);
    const PageBackground &background = stored.page(0).background;
    QVERIFY(!background.isEmpty());
    double worst = 0;
    for (const QRectF &box : form.boxes) {
        for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(),
                                      box.bottomRight()}) {
            const QPointF pixel = scan.pageToPixel.map(corner);
            worst = qMax(worst, QLineF(answered.map(pixel), corner).length());
        }
    }
    worst = qMax(worst, keptCornerError(background, form, scan));
    *cornerError = worst;
    QVERIFY2(worst <= 0.1, qPrintable(QStringLiteral("box corner off by %1 mm").arg(worst)));

    const QJsonObject rules = answer.value(QStringLiteral("rules")).toObject();
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QList<double> keptPositions;
        for (const FormRule &rule : background.rules) {
            if (rule.orientation == orientation && !keptPositions.contains(rule.position))
                keptPositions.append(rule.position);
        }
        QList<double> answeredPositions;
        const QJsonArray list = rules.value(orientation == Qt::Horizontal
                                                ? QStringLiteral("horizontal")
                                                : QStringLiteral("vertical")).toArray();
        for (const QJsonValue &value : list)
            answeredPositions.append(value.toDouble());
        // Pieces of one line are answered once, so each list holds a position near every
        // position of the other.
        const auto near = [](const QList<double> &list, double position) {
            return std::any_of(list.cbegin(), list.cend(),
                               [&](double p) { return qAbs(p - position) <= 0.1; });
        };
        QVERIFY(!answeredPositions.isEmpty());
        for (const double position : keptPositions)
            QVERIFY2(near(answeredPositions, position), qPrintable(QString::number(position)));
        for (const double position : answeredPositions)
            QVERIFY2(near(keptPositions, position), qPrintable(QString::number(position)));
    }
    for (const QLineF &line : SyntheticScan::allLines(form)) {
        if (line.length() <= 20)
            continue;
        const bool horizontal = qFuzzyCompare(line.y1(), line.y2());
        bool found = false;
        for (const FormRule &rule : background.rules) {
            found = found
                || (rule.orientation == (horizontal ? Qt::Horizontal : Qt::Vertical)
                    && qAbs(rule.position - (horizontal ? line.y1() : line.x1())) <= 0.1);
        }
        QVERIFY2(found, qPrintable(QStringLiteral("no rule on the line %1,%2 to %3,%4")
                                       .arg(line.x1()).arg(line.y1()).arg(line.x2()).arg(line.y2())));
    }
}

// Where the designer draws the scan's line near `approx` (page mm), measured across it: the
// centre of the red ink along a profile of ±0.5 mm through the page item's own painting.
double drawnLine(const QImage &page, double pxPerMm, Qt::Orientation orientation,
                 const QPointF &approx)
{
    double weight = 0, sum = 0;
    for (int i = -10; i <= 10; ++i) {
        const QPointF p = approx * pxPerMm
            + (orientation == Qt::Horizontal ? QPointF(0, i) : QPointF(i, 0));
        const QRgb c = page.pixel(qFloor(p.x()), qFloor(p.y()));
        const double red = qMax(0, qRed(c) - qGreen(c) - 40);
        weight += red;
        sum += red * ((orientation == Qt::Horizontal ? qFloor(p.y()) : qFloor(p.x())) + 0.5);
    }
    return weight > 0 ? sum / weight / pxPerMm : -1;
}

// The largest distance between the edges of two rectangles.
double edgeError(const QRectF &a, const QRectF &b)
{
    return qMax(qMax(qAbs(a.left() - b.left()), qAbs(a.top() - b.top())),
                qMax(qAbs(a.right() - b.right()), qAbs(a.bottom() - b.bottom())));
}

} // namespace

void TestFormWalk::open(const QString &templatePath)
{
    delete m_window;
    Report report;
    loadTemplate(report, templatePath);
    m_window = ReportDesigner::createWindow(report, templatePath, nullptr, {});
    m_window->scene()->setSnapEnabled(true);
    m_window->view()->setZoom(1.0);
    m_window->resize(1400, 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->view()->setFocus();
}

void TestFormWalk::cleanup()
{
    if (m_window) {
        m_window->document()->undoStack()->setClean();
        m_window->close();
    }
    delete m_window;
    m_window = nullptr;
}

void TestFormWalk::screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The whole sheet with its band labels.
    m_window->action(QStringLiteral("zoomFit"))->trigger();
    QVERIFY(m_window->grab().save(QDir(dir).filePath(name)));
}

QPoint TestFormWalk::at(const QPointF &sceneMm) const
{
    m_window->view()->ensureVisible(QRectF(sceneMm, QSizeF(1, 1)), 120, 120);
    return m_window->view()->mapFromScene(sceneMm);
}

void TestFormWalk::drag(const QPointF &fromMm, const QPointF &toMm)
{
    QWidget *viewport = m_window->view()->viewport();
    const QPoint from = at(fromMm);
    const QPoint to = from + m_window->view()->mapFromScene(toMm)
        - m_window->view()->mapFromScene(fromMm);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(viewport, from + (to - from) * i / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

// A point of box, as near its centre as may be, on which no object lies: where the operator
// double-clicks to fit the selected text into it.
QPointF TestFormWalk::emptyPointIn(const QRectF &box) const
{
    const Report &report = m_window->document()->report();
    QList<QPointF> candidates;
    for (double y = box.top() + 1.5; y < box.bottom() - 1.5; y += 0.5)
        for (double x = box.left() + 1.5; x < box.right() - 1.5; x += 0.5)
            candidates.append(QPointF(x, y));
    std::sort(candidates.begin(), candidates.end(), [&](const QPointF &a, const QPointF &b) {
        return QLineF(a, box.center()).length() < QLineF(b, box.center()).length();
    });
    for (const QPointF &point : candidates) {
        bool free = true;
        for (const Band &band : report.page(0).bands) {
            for (const ReportObject &object : band.objects)
                free = free && !m_window->scene()->objectSceneRect(object.id)
                                    .adjusted(-0.5, -0.5, 0.5, 0.5).contains(point);
        }
        if (free)
            return point;
    }
    return {};
}

namespace {

// The scan as paint draws it on a sheet at 20 px a mm (the image's resolution says so): each
// edge of the given boxes, at a third of its length from either end, lies where the form has
// it. Returns the worst distance, mm.
double drawnScanError(const QSizeF &paper, const QList<QRectF> &boxes,
                      const std::function<void(QPainter &)> &paint)
{
    const double pxPerMm = 20;
    QImage page((paper * pxPerMm).toSize(), QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(pxPerMm * 1000));
    page.setDotsPerMeterY(qRound(pxPerMm * 1000));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(painter);
    }
    double worst = 0;
    for (const QRectF &box : boxes) {
        for (const double t : {0.35, 0.65}) { // clear of the table's inner rules
            const QPointF alongTop(box.left() + t * box.width(), box.top());
            const QPointF alongBottom(box.left() + t * box.width(), box.bottom());
            const QPointF alongLeft(box.left(), box.top() + t * box.height());
            const QPointF alongRight(box.right(), box.top() + t * box.height());
            worst = qMax(worst, qAbs(drawnLine(page, pxPerMm, Qt::Horizontal, alongTop) - box.top()));
            worst = qMax(worst, qAbs(drawnLine(page, pxPerMm, Qt::Horizontal, alongBottom)
                                     - box.bottom()));
            worst = qMax(worst, qAbs(drawnLine(page, pxPerMm, Qt::Vertical, alongLeft) - box.left()));
            worst = qMax(worst, qAbs(drawnLine(page, pxPerMm, Qt::Vertical, alongRight)
                                     - box.right()));
        }
    }
    return worst;
}

} // namespace

// The scan as the designer's page item draws it.
double TestFormWalk::drawnScanError(const QList<QRectF> &boxes)
{
    QGraphicsItem *pageItem = nullptr;
    for (QGraphicsItem *item : m_window->scene()->items()) {
        if (item->type() == PageItemType)
            pageItem = item;
    }
    if (!pageItem)
        return 1e9;
    // The page item draws the sheet in page mm from its own origin.
    return ::drawnScanError(m_window->document()->report().page(0).size(), boxes,
                            [&](QPainter &painter) {
                                painter.scale(20, 20);
                                QStyleOptionGraphicsItem option;
                                pageItem->paint(&painter, &option, nullptr);
                            });
}

void TestFormWalk::smallFormScanFitPrint()
{
    // A 241 x 93 mm form, begun from the starting layout 文件 -> 新建 offers for it.
    // (The continuous forms at their real lengths come first in the list; this is the cut form.)
    const FormPaper paper = FormPaper::all().value(FormPaper::indexOfSize(QSizeF(241, 93)));
    QCOMPARE(paper.size(), QSizeF(241, 93));
    const QString marker = QStringLiteral("piaoju-walk-%1")
                               .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString templatePath = m_dir.filePath(marker + QStringLiteral(".fr3"));
    Report start = startingReceiptTemplate(paper);
    saveTemplate(start, templatePath);

    // Its scan: turned 1°, 300 dpi JPEG on the grey lid; registered from the command line.
    const SyntheticScan::Form form = SyntheticScan::receiptForm(paper.size());
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, 300, 1.0, true, "jpg");
    const QString scanPath = writeScan(m_dir, scan);
    QVERIFY(!scanPath.isEmpty());
    double cornerError = 0;
    registerScan(templatePath, scanPath, form, scan, &cornerError);
    if (QTest::currentTestFailed())
        return;
    qInfo("241 x 93: registration, worst box corner %.3f mm", cornerError);

    // The designer on the result: the scan drawn where the form is, snapping to its rules.
    open(templatePath);
    Report stored;
    loadTemplate(stored, templatePath);
    QCOMPARE(m_window->scene()->formBoxes().rules(), stored.page(0).background.rules);
    const double drawn = drawnScanError(form.boxes);
    qInfo("241 x 93: scan drawn in the designer, worst box edge %.3f mm", drawn);
    QVERIFY2(drawn <= 0.1, qPrintable(QStringLiteral("%1 mm").arg(drawn)));

    // Three fields fitted into three boxes; each gets a blue frame and blue text so that its own ink can be told apart on the printed page.
    const QStringList fields{QStringLiteral("顾客名称"), QStringLiteral("小写金额"),
                             QStringLiteral("开票人")};
    const QList<QRectF> targets{form.boxes[0], form.boxes[5], form.boxes[3]};
    DesignDocument *document = m_window->document();
    for (int i = 0; i < fields.size(); ++i) {
        const int id = objectWithText(document->report(), u'"' + fields[i] + u'"');
        QVERIFY2(id > 0, qPrintable(fields[i]));
        // The first field is dragged into its box and fitted by 适合方框; the others are
        // fitted by a double-click on an empty spot of their box where there is one.
        QPointF point = i > 0 ? emptyPointIn(targets[i]) : QPointF();
        if (!point.isNull()) {
            m_window->scene()->selectObjects({id});
            QTest::mouseDClick(m_window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               at(point));
        } else {
            // 适合方框 takes the box where the text starts: the field's start is dragged there.
            point = targets[i].center();
            const QRectF start = m_window->scene()->objectSceneRect(id);
            drag(QPointF(start.left() + 1.0, start.center().y()), point);
            QCOMPARE(m_window->scene()->selectedObjectIds(), QList<int>{id});
            QVERIFY(m_window->scene()->objectSceneRect(id).contains(point));
            QAction *fit = m_window->action(QStringLiteral("fitToBox"));
            QVERIFY(fit->isEnabled());
            fit->trigger();
        }
        const std::optional<QRectF> box = m_window->scene()->formBoxes().boxAt(point);
        QVERIFY(box);
        const double found = edgeError(*box, targets[i]);
        qInfo("%s: box from the rules off by %.3f mm", qPrintable(fields[i]), found);
        QVERIFY2(found <= 0.1, qPrintable(QStringLiteral("%1 mm").arg(found)));
        const double fitted = edgeError(m_window->scene()->objectSceneRect(id),
                                        FormBoxes::fitInside(*box));
        QVERIFY2(fitted < 0.006, qPrintable(QStringLiteral("%1: fitted %2 mm off").arg(fields[i]).arg(fitted)));

        Frame frame;
        frame.sides = Frame::AllSides;
        frame.width = 0.2;
        frame.color = QColor(0, 0, 255);
        document->changeProperty({id}, ObjectProperty::Frame, QVariant::fromValue(frame));
        FontSpec font = document->report().object(id)->style.font;
        font.color = QColor(0, 0, 255);
        document->changeProperty({id}, ObjectProperty::Font, QVariant::fromValue(font));
    }
    screenshot(QStringLiteral("designer-241x93-registered.png"));
    QVERIFY(m_window->save());
    QVERIFY(!document->isModified());

    // The preview's 显示底图 draws the scan where the designer does, turned as registered.
    Report saved;
    loadTemplate(saved, templatePath);
    MemoryDataset data = receiptDataset(1);
    const PreparedReport prepared = LayoutEngine::prepare(saved, &data);
    QVERIFY(!prepared.pages.isEmpty());
    PreparedPage sheet = prepared.pages.first();
    sheet.items.clear(); // the printed texts would hide the form's lines here and there
    const double previewed = ::drawnScanError(paper.size(), form.boxes, [&](QPainter &painter) {
        PagePainter::paintPage(sheet, painter, true);
    });
    qInfo("241 x 93: scan drawn in the preview, worst box edge %.3f mm", previewed);
    QVERIFY2(previewed <= 0.1, qPrintable(QStringLiteral("%1 mm").arg(previewed)));

    // Printed from the command line through the CUPS queue.
    if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString db = m_dir.filePath(QStringLiteral("printdb.mdb"));
    const QByteArray receipt = R"({"顾客名称":"北京泓穆科技","开票人":"王芳","items":[
        {"项目":"打印纸","单位":"包","数量":"3","单价":"25"}]})";
    QCOMPARE(cli({QStringLiteral("store"), db}, receipt).exitCode, 0);
    const Run printed = cli({QStringLiteral("print"), QStringLiteral("--db"), db,
                             QStringLiteral("--template"), templatePath,
                             QStringLiteral("--printer"), QStringLiteral("PDF")});
    QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
    const QString pdf = PrintQueue::waitForPdf(marker);
    QVERIFY2(!pdf.isEmpty(), "the PDF queue wrote no file; see /var/log/cups/error_log");
    const QList<QSizeF> sizes = PrintQueue::pageSizes(pdf);
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(qAbs(sizes[0].width() - 241) <= PrintQueue::PointMm
                 && qAbs(sizes[0].height() - 93) <= PrintQueue::PointMm,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(sizes[0].width()).arg(sizes[0].height())));

    // Each field's frame is the box less the padding, its outer edge half the frame's width
    // further out; its text inside the frame.
    const int dpi = 600;
    const QImage image = PdfInk::render(pdf, dpi, PdfInk::Colours::Colour);
    QFile::remove(pdf);
    QVERIFY(!image.isNull());
    const double outside = FormBoxes::DefaultPadding - 0.1;
    for (int i = 0; i < fields.size(); ++i) {
        const QRectF expected = targets[i].adjusted(outside, outside, -outside, -outside);
        const QRectF ink = PdfInk::inkBox(image, targets[i].adjusted(-2, -2, 2, 2), dpi, PdfInk::blue);
        QVERIFY2(!ink.isNull(), qPrintable(fields[i]));
        const double error = edgeError(ink, expected);
        qInfo("%s: ink %.3f, %.3f to %.3f, %.3f mm in the box %.3f, %.3f to %.3f, %.3f mm; "
              "worst edge %.3f mm from the padding", qPrintable(fields[i]), ink.left(), ink.top(),
              ink.right(), ink.bottom(), targets[i].left(), targets[i].top(), targets[i].right(),
              targets[i].bottom(), error);
        QVERIFY2(error <= 0.1, qPrintable(QStringLiteral("%1: %2 mm").arg(fields[i]).arg(error)));
        const QRectF text = PdfInk::inkBox(image, expected.adjusted(0.4, 0.4, -0.4, -0.4), dpi, PdfInk::blue);
        QVERIFY2(!text.isNull(), qPrintable(fields[i] + QStringLiteral(" printed no text")));
    }
}

void TestFormWalk::defaultTemplateOnItsScan()
{
    // The default receipt's paper printed with a box around every field where the designer
    // shows it, scanned turned -0.8° at 300 dpi as JPEG on the grey lid and registered from
    // the command line: every field then sits on its box as the rules found it.
    const QString templatePath = m_dir.filePath(QStringLiteral("receipt.fr3"));
    Report receipt = defaultReceiptTemplate();
    saveTemplate(receipt, templatePath);
    open(templatePath);
    SyntheticScan::Form form;
    form.paper = m_window->document()->report().page(0).size();
    QHash<int, QRectF> fields;
    for (const Band &band : m_window->document()->report().page(0).bands) {
        for (const ReportObject &object : band.objects) {
            if (object.type == ObjectType::Text && object.text.startsWith(u'[')) {
                fields.insert(object.id, m_window->scene()->objectSceneRect(object.id));
                form.boxes.append(fields.value(object.id));
            }
        }
    }
    QVERIFY(fields.size() >= 12);
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, 300, -0.8, true, "jpg");
    const QString scanPath = writeScan(m_dir, scan);
    QVERIFY(!scanPath.isEmpty());
    double cornerError = 0;
    registerScan(templatePath, scanPath, form, scan, &cornerError);
    if (QTest::currentTestFailed())
        return;
    qInfo("default receipt: registration, worst box corner %.3f mm", cornerError);

    open(templatePath);
    const double drawn = drawnScanError(form.boxes);
    qInfo("default receipt: scan drawn in the designer, worst box edge %.3f mm", drawn);
    QVERIFY2(drawn <= 0.1, qPrintable(QStringLiteral("%1 mm").arg(drawn)));
    const FormBoxes boxes = m_window->scene()->formBoxes();
    double worst = 0;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QRectF shown = m_window->scene()->objectSceneRect(it.key());
        QCOMPARE(shown, it.value());
        const std::optional<QRectF> box = boxes.boxAt(shown.center());
        QVERIFY2(box, qPrintable(m_window->document()->report().object(it.key())->text));
        worst = qMax(worst, edgeError(*box, shown));
    }
    qInfo("default receipt: fields on the boxes found, worst edge %.3f mm", worst);
    QVERIFY2(worst <= 0.1, qPrintable(QStringLiteral("%1 mm").arg(worst)));
    screenshot(QStringLiteral("designer-default-registered.png"));
}

void TestFormWalk::designerMenuRegistersToThePagesPaper()
{
    // 票据底图… on a 241 x 93 mm template: the scan is registered to that sheet, not to A4,
    // and the operator only confirms.
    const FormPaper paper = FormPaper::all().first();
    const QString templatePath = m_dir.filePath(QStringLiteral("form.fr3"));
    Report start = startingReceiptTemplate(paper);
    saveTemplate(start, templatePath);
    open(templatePath);
    const SyntheticScan::Form form = SyntheticScan::receiptForm(paper.size());
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, 300, 1.0, true, "jpg");
    QString message;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<BackgroundDialog *>(QApplication::activeModalWidget());
        if (!dialog || !message.isEmpty())
            return;
        dialog->setImageData(scan.file);
        message = dialog->message();
        dialog->accept();
    });
    watcher.start(10);
    m_window->action(QStringLiteral("pageBackground"))->trigger();
    watcher.stop();
    QVERIFY(!message.isEmpty());
    const PageBackground &background = m_window->document()->report().page(0).background;
    QVERIFY2(!background.isEmpty(), qPrintable(message));
    const double corner = keptCornerError(background, form, scan);
    qInfo("票据底图 on 241 x 93: worst box corner %.3f mm", corner);
    QVERIFY2(corner <= 0.1, qPrintable(QStringLiteral("%1 mm; %2").arg(corner).arg(message)));
    const std::optional<QRectF> box = m_window->scene()->formBoxes().boxAt(form.boxes[5].center());
    QVERIFY(box);
    QVERIFY(edgeError(*box, form.boxes[5]) <= 0.1);
}

QTEST_MAIN(TestFormWalk)
#include "tst_formwalk.moc"

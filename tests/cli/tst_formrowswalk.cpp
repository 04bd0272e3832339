// A shop's own form walked through as an operator does it: 新建 for pre-printed paper on
// 241 x 93 mm, the scan of a form with eight item rows 7.5 mm apart registered by piaoju-cli
// background, the header and footer fields fitted into their boxes, row 1 fitted (which fits the
// item band to the rows), saved by the designer and printed by piaoju-cli print through the CUPS
// queue: every field of every row must land in its box, and nothing but the data may print.
// With PIAOJU_SCREENSHOT_DIR set, the designer with the fitted band is saved there.

#include "clirun.h"
#include "printqueue.h"
#include "rowformscan.h"

#include "form/formboxes.h"
#include "report/bandplacement.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/designer/reportdesigner.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUuid>

using namespace report;
using namespace designer;

class TestFormRowsWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void eightRowsFittedAndPrinted();

private:
    QPoint at(const QPointF &sceneMm) const;
    void doubleClick(const QPointF &sceneMm);
    void screenshot(const QString &name);

    QTemporaryDir m_dir;
    DesignerWindow *m_window = nullptr;
};

namespace {

int fieldObject(const Report &report, const QString &field)
{
    for (const Band &band : report.page(0).bands) {
        for (const ReportObject &object : band.objects) {
            if (object.text == QStringLiteral("[frxDBDataset1.\"%1\"]").arg(field))
                return object.id;
        }
    }
    return -1;
}

struct Word
{
    QRectF box; // mm
    QString text;
};

// The words of the PDF's first page with their boxes, as pdftotext -bbox reports them.
QList<Word> pdfWords(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const double k = PrintQueue::PointMm;
        words.append({QRectF(QPointF(m.captured(1).toDouble() * k, m.captured(2).toDouble() * k),
                             QPointF(m.captured(3).toDouble() * k, m.captured(4).toDouble() * k)),
                      m.captured(5)});
    }
    return words;
}

double outside(const QRectF &inner, const QRectF &outer)
{
    return qMax(qMax(outer.left() - inner.left(), inner.right() - outer.right()),
                qMax(outer.top() - inner.top(), inner.bottom() - outer.bottom()));
}

} // namespace

void TestFormRowsWalk::cleanup()
{
    if (m_window) {
        m_window->document()->undoStack()->setClean();
        m_window->close();
    }
    delete m_window;
    m_window = nullptr;
}

QPoint TestFormRowsWalk::at(const QPointF &sceneMm) const
{
    m_window->view()->ensureVisible(QRectF(sceneMm, QSizeF(1, 1)), 120, 120);
    return m_window->view()->mapFromScene(sceneMm);
}

void TestFormRowsWalk::doubleClick(const QPointF &sceneMm)
{
    QTest::mouseDClick(m_window->view()->viewport(), Qt::LeftButton, Qt::NoModifier, at(sceneMm));
}

void TestFormRowsWalk::screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    m_window->action(QStringLiteral("zoomFit"))->trigger();
    QVERIFY(m_window->grab().save(QDir(dir).filePath(name)));
}

void TestFormRowsWalk::eightRowsFittedAndPrinted()
{
    const QString marker = QStringLiteral("piaoju-rows-%1")
                               .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString templatePath = m_dir.filePath(marker + QStringLiteral(".fr3"));

    // 新建 in the designer: 241 x 93 mm, pre-printed paper; then saved under the shop's name.
    Report empty;
    m_window = ReportDesigner::createWindow(empty, QString(), nullptr, {});
    m_window->setPaperAsker([](QWidget *, const QStringList &names, int, StartingLayout suggested) {
        // The cut form of 241 x 93 mm, not the continuous one of 93.13 mm listed before it.
        const auto cut = std::find_if(names.begin(), names.end(), [](const QString &name) {
            return name.startsWith(QStringLiteral("241 × 93 mm"));
        });
        return NewTemplate::Request{cut != names.end() ? *cut : QString(), suggested};
    });
    m_window->setFileNameAsker([&](QWidget *, const QString &) { return templatePath; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->action(QStringLiteral("newTemplate"))->trigger();
    QCOMPARE(m_window->document()->report().page(0).size(), QSizeF(241, 93));
    for (const Band &band : m_window->document()->report().page(0).bands)
        for (const ReportObject &object : band.objects)
            QVERIFY2(object.text.startsWith(u'['), qPrintable(object.text)); // fields only
    QVERIFY(m_window->save());

    // The scan, registered from the command line.
    const RowFormScan::Form form = RowFormScan::form();
    const RowFormScan::Scan scan = RowFormScan::scan(form, 0.6, QPointF(9, 7));
    const QString scanPath = m_dir.filePath(QStringLiteral("form-scan.png"));
    QVERIFY(scan.image.save(scanPath));
    const Run registered = cli({QStringLiteral("background"), templatePath, scanPath});
    QVERIFY2(registered.exitCode == 0, qPrintable(registered.err));
    cleanup();

    Report loaded;
    loadTemplate(loaded, templatePath);
    m_window = ReportDesigner::createWindow(loaded, templatePath, nullptr, {});
    m_window->scene()->setSnapEnabled(true);
    m_window->resize(1400, 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->view()->setZoom(1.0);
    DesignScene *scene = m_window->scene();
    DesignDocument *document = m_window->document();
    QVERIFY(!scene->formBoxes().isEmpty());

    // Header and footer fields: 顾客名称 by 适合方框 (its first character lies in its box), the
    // others by a double-click on their box, whatever starting-layout field covers it.
    const int customer = fieldObject(document->report(), QStringLiteral("顾客名称"));
    scene->selectObjects({customer});
    m_window->action(QStringLiteral("fitToBox"))->trigger();
    for (auto it = form.valueBoxes.cbegin(); it != form.valueBoxes.cend(); ++it) {
        const int id = fieldObject(document->report(), it.key());
        QVERIFY2(id > 0, qPrintable(it.key()));
        if (id != customer) {
            scene->selectObjects({id});
            doubleClick(it.value().center());
        }
        const QRectF shown = scene->objectSceneRect(id);
        QVERIFY2(outside(shown, it.value()) < -0.5,
                 qPrintable(QStringLiteral("%1 not in its box: %2,%3 %4x%5").arg(it.key()).arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    }

    // Row 1: 项目 double-clicked into its box fits the band to the eight rows, one undo step.
    const Report beforeRows = document->report();
    const int undoIndex = document->undoStack()->index();
    const int item = fieldObject(document->report(), QStringLiteral("项目"));
    scene->selectObjects({item});
    QString reported;
    connect(scene, &DesignScene::fitReported, this,
            [&](const QString &message, bool) { reported = message; });
    doubleClick(form.itemBox(0, 0).center());
    QVERIFY2(reported.contains(QStringLiteral("7.50")), qPrintable(reported));
    QCOMPARE(document->undoStack()->index(), undoIndex + 1);
    const Report afterRows = document->report();
    const int bandId = afterRows.bandOfObject(item);
    QCOMPARE(scene->bandSceneRect(bandId).top(), form.firstRowTop);
    QVERIFY(qAbs(afterRows.band(bandId)->height - RowFormScan::RowPitch) < 0.02);
    for (int column = 0; column < form.columnFields.size(); ++column) {
        const int id = fieldObject(afterRows, form.columnFields[column]);
        QVERIFY2(outside(scene->objectSceneRect(id), form.itemBox(column, 0)) < -0.5,
                 qPrintable(form.columnFields[column]));
    }
    document->undoStack()->undo();
    QVERIFY(document->report() == beforeRows);
    document->undoStack()->redo();
    QVERIFY(document->report() == afterRows);

    // 属性 shows the band picked by its label.
    QTest::mouseClick(m_window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      at(scene->bandLabelRect(bandId).center()));
    QCOMPARE(scene->selectedBandId(), bandId);
    auto *bandTop = m_window->findChild<QDoubleSpinBox *>(QStringLiteral("bandTopSpin"));
    auto *bandHeight = m_window->findChild<QDoubleSpinBox *>(QStringLiteral("bandHeightSpin"));
    QVERIFY(bandTop && bandHeight && bandTop->isVisible());
    QCOMPARE(bandTop->value(), form.firstRowTop);
    QCOMPARE(bandHeight->value(), afterRows.band(bandId)->height);
    screenshot(QStringLiteral("designer-rows-fitted.png"));
    QVERIFY(m_window->save());

    // Printed from the command line, eight lines.
    if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString db = m_dir.filePath(QStringLiteral("printdb.mdb"));
    QByteArray receipt = R"({"开票时间":"2026-12-13","行业分类":"零售","发票号码":"No.0042",
        "顾客名称":"北京泓穆科技","地址":"海淀区中关村","备注":"加急","开票人":"王芳",
        "收款人":"李娜","items":[)";
    for (int i = 1; i <= RowFormScan::ItemRows; ++i)
        receipt += QStringLiteral(R"(%1{"项目":"纸品%2","单位":"包","数量":"%2","单价":"1%2"})")
                       .arg(i > 1 ? QStringLiteral(",") : QString())
                       .arg(i)
                       .toUtf8();
    receipt += "]}";
    const Run stored = cli({QStringLiteral("store"), db}, receipt);
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));
    const Run printed = cli({QStringLiteral("print"), QStringLiteral("--db"), db,
                             QStringLiteral("--template"), templatePath,
                             QStringLiteral("--printer"), QStringLiteral("PDF")});
    QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
    const QString pdf = PrintQueue::waitForPdf(marker);
    QVERIFY2(!pdf.isEmpty(), "the PDF queue wrote no file; see /var/log/cups/error_log");
    QCOMPARE(PrintQueue::pageSizes(pdf).size(), 1);
    const QList<Word> words = pdfWords(pdf);
    const int dpi = 300;
    const QImage ink = PdfInk::render(pdf, dpi);
    QFile::remove(pdf);
    QVERIFY(!ink.isNull());
    QVERIFY(!words.isEmpty());

    // Every word in one of the data boxes (nothing else prints); every box with its data.
    QList<std::pair<QString, QRectF>> boxes;
    for (auto it = form.valueBoxes.cbegin(); it != form.valueBoxes.cend(); ++it)
        boxes.append({it.key(), it.value()});
    for (int row = 0; row < RowFormScan::ItemRows; ++row)
        for (int column = 0; column < form.columnFields.size(); ++column)
            boxes.append({QStringLiteral("%1 %2").arg(form.columnFields[column]).arg(row + 1),
                          form.itemBox(column, row)});
    QHash<QString, QString> printedIn;
    double worst = -1e9;
    for (const Word &word : words) {
        QString home;
        for (const auto &[name, box] : std::as_const(boxes)) {
            if (box.contains(word.box.center()))
                home = name;
        }
        QVERIFY2(!home.isEmpty(), qPrintable(QStringLiteral("“%1” printed outside every box at %2, %3")
                                                 .arg(word.text).arg(word.box.left()).arg(word.box.top())));
        const QRectF box = std::find_if(boxes.cbegin(), boxes.cend(),
                                        [&](const auto &b) { return b.first == home; })->second;
        const double out = outside(word.box, box);
        worst = qMax(worst, out);
        QVERIFY2(out <= 0.1, qPrintable(QStringLiteral("“%1” %2 mm beyond its box %3")
                                            .arg(word.text).arg(out).arg(home)));
        printedIn[home] += word.text;
    }
    qInfo("eight rows: %lld words, the worst %.3f mm inside its box's edge", qlonglong(words.size()), -worst);
    // The ink: in every box, and nowhere but inside the boxes (no caption, line or frame).
    // pdftotext reads the subset font's glyph codes, not the characters, so the ink is checked
    // on the rendered page.
    const double pxPerMm = dpi / 25.4;
    int stray = 0;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            if (qGray(ink.pixel(x, y)) >= 128)
                continue;
            const QPointF mm((x + 0.5) / pxPerMm, (y + 0.5) / pxPerMm);
            const bool inside = std::any_of(boxes.cbegin(), boxes.cend(), [&](const auto &b) {
                return b.second.adjusted(0.1, 0.1, -0.1, -0.1).contains(mm);
            });
            stray += inside ? 0 : 1;
        }
    }
    QCOMPARE(stray, 0);
    for (const auto &[name, box] : std::as_const(boxes))
        QVERIFY2(!PdfInk::inkBox(ink, box.adjusted(0.3, 0.3, -0.3, -0.3), dpi).isNull(),
                 qPrintable(name + QStringLiteral(" printed nothing")));
}

QTEST_MAIN(TestFormRowsWalk)
#include "tst_formrowswalk.moc"

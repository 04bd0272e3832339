#include "clirun.h"
#include "printqueue.h"

#include "syntheticscan.h"

#include "form/formboxes.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace report;

// The operator's path on a 241 x 93 mm form: its scan is registered by piaoju-cli background,
// three fields are fitted into three of the form's boxes as the rules found there say, and
// piaoju-cli print sends the receipt to the CUPS queue, whose PDF must put each field inside its
// box on a page of the form's size.
class TestFormEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanFitPrint();
};

void TestFormEndToEnd::scanFitPrint()
{
    if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QSizeF paper(241, 93);

    // The receipt to print.
    const QString db = dir.filePath(u"printdb.mdb"_qs);
    const QByteArray receipt = R"({"顾客名称":"北京泓穆科技","开票人":"王芳","items":[
        {"项目":"打印纸","单位":"包","数量":"3","单价":"25"}]})";
    QCOMPARE(cli({u"store"_qs, db}, receipt).exitCode, 0);

    // A template of the form's size, not yet fitted.
    Report report;
    report.setMainDatasetName(u"frxDBDataset1"_qs);
    Page page;
    page.name = u"Page1"_qs;
    page.paperSize = paper;
    page.margins = QMarginsF(0, 0, 0, 0);
    Band band;
    band.type = BandType::ReportTitle;
    band.name = u"ReportTitle1"_qs;
    band.height = 90;
    const QStringList fields{u"顾客名称"_qs, u"小写金额"_qs, u"开票人"_qs};
    for (const QString &field : fields) {
        ReportObject text = ReportObject::makeText(field, QRectF(0, 0, 30, 5),
                                                   u"[frxDBDataset1.\"%1\"]"_qs.arg(field));
        // The frame's ink shows exactly where the field's box prints.
        text.style.frame.sides = Frame::AllSides;
        text.style.frame.width = 0.2;
        text.style.vAlign = VAlign::Center;
        band.objects.append(text);
    }
    page.bands.append(band);
    report.addPage(page);
    const QString marker = u"piaoju-e2e-%1"_qs.arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString templatePath = dir.filePath(marker + u".fr3"_qs);
    saveTemplate(report, templatePath);

    // The scanned form: turned 1°, 300 dpi JPEG, on the scanner's grey lid-open background.
    const SyntheticScan::Form form = SyntheticScan::receiptForm(paper);
    const SyntheticScan::Scan scan = SyntheticScan::draw(form, 300, 1.0, true, "jpg");
    const QString scanPath = dir.filePath(u"form.jpg"_qs);
    {
        QFile file(scanPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scan.file);
    }
    const Run registered = cli({u"background"_qs, templatePath, scanPath});
    QVERIFY2(registered.exitCode == 0, qPrintable(registered.err));

    // Fit the fields into the boxes the rules make, with a padding, as the designer's 适合方框
    // does; the true boxes are the heading's left box and the first and last total boxes.
    const QList<QRectF> targets{form.boxes[0], form.boxes[5], form.boxes[3]};
    const double padding = 1.0;
    loadTemplate(report, templatePath);
    const FormBoxes boxes(report.page(0).background.rules);
    QVERIFY(!boxes.isEmpty());
    for (int i = 0; i < targets.size(); ++i) {
        const std::optional<QRectF> box = boxes.boxAt(targets[i].center());
        QVERIFY2(box, qPrintable(fields[i]));
        report.page(0).bands[0].objects[i].geometry = FormBoxes::fitInside(*box, padding);
    }
    saveTemplate(report, templatePath);

    const Run printed = cli({u"print"_qs, u"--db"_qs, db, u"--template"_qs, templatePath,
                             u"--printer"_qs, u"PDF"_qs});
    QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
    const QString pdf = PrintQueue::waitForPdf(marker);
    QVERIFY2(!pdf.isEmpty(), "the PDF queue wrote no file; see /var/log/cups/error_log");

    const QList<QSizeF> sizes = PrintQueue::pageSizes(pdf);
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(qAbs(sizes[0].width() - 241) <= PrintQueue::PointMm
                 && qAbs(sizes[0].height() - 93) <= PrintQueue::PointMm,
             qPrintable(u"%1 x %2 mm"_qs.arg(sizes[0].width()).arg(sizes[0].height())));

    // Each field's ink (its frame, its text inside) lies in its box at the padding: the frame's
    // outer edge is half its width outside the field.
    const int dpi = 600;
    const QImage image = PdfInk::render(pdf, dpi);
    QVERIFY(!image.isNull());
    for (int i = 0; i < targets.size(); ++i) {
        const QRectF expected = targets[i].adjusted(padding - 0.1, padding - 0.1, 0.1 - padding,
                                                    0.1 - padding);
        const QRectF ink = PdfInk::inkBox(image, targets[i].adjusted(-1, -1, 1, 1), dpi);
        const QString where = u"%1: ink %2, %3 to %4, %5 mm; expected %6, %7 to %8, %9"_qs
                                  .arg(fields[i])
                                  .arg(ink.left(), 0, 'f', 3).arg(ink.top(), 0, 'f', 3)
                                  .arg(ink.right(), 0, 'f', 3).arg(ink.bottom(), 0, 'f', 3)
                                  .arg(expected.left(), 0, 'f', 3).arg(expected.top(), 0, 'f', 3)
                                  .arg(expected.right(), 0, 'f', 3).arg(expected.bottom(), 0, 'f', 3);
        qInfo().noquote() << where;
        QVERIFY2(!ink.isNull(), qPrintable(where));
        QVERIFY2(qAbs(ink.left() - expected.left()) <= 0.1, qPrintable(where));
        QVERIFY2(qAbs(ink.top() - expected.top()) <= 0.1, qPrintable(where));
        QVERIFY2(qAbs(ink.right() - expected.right()) <= 0.1, qPrintable(where));
        QVERIFY2(qAbs(ink.bottom() - expected.bottom()) <= 0.1, qPrintable(where));
        // The text itself printed inside the frame.
        const QRectF text = PdfInk::inkBox(image, expected.adjusted(0.4, 0.4, -0.4, -0.4), dpi);
        QVERIFY2(!text.isNull(), qPrintable(fields[i] + u" printed no text"_qs));
    }
    QFile::remove(pdf);
}

QTEST_MAIN(TestFormEndToEnd)
#include "tst_formendtoend.moc"

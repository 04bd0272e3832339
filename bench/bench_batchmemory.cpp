// A batch's peak memory against its size: N receipts from a CSV to one PDF, laid out whole (all
// pages held, then written) and streamed (checked, then painted a receipt at a time), each run in
// a process of its own so that VmHWM is that run's peak. Printed: the peak at 10, 100 and 1,000
// receipts and its growth from 10 to 1,000 (flat: about 1.0), and what the layout and the PDF add
// above the input's own peak (the rows read and checked, the receipts and the dataset).
// Usage: bench_batchmemory              (runs the children and prints the table)
//        bench_batchmemory RECEIPTS whole|stream   (one child run: prints its VmHWM in kB)

#include "benchsupport.h"

#include "batch/batchdataset.h"
#include "batch/batchpdf.h"
#include "batch/columnmatch.h"
#include "batch/csvreader.h"
#include "batch/receiptbatch.h"
#include "report/layoutengine.h"
#include "report/reportexport.h"
#include "report/templatefile.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Receipt r has r % 4 + 1 lines, as batch_vs_render.sh makes them.
QByteArray receiptsCsv(int count)
{
    QByteArray csv = "开票时间,发票号码,顾客名称,地址,项目,单位,数量,单价\n";
    for (int r = 0; r < count; ++r) {
        for (int line = 0; line <= r % 4; ++line) {
            csv += QStringLiteral("2026-12-13,%1,客户%2 有限公司,北京市海淀区中关村大街%2 号,项目%3,个,%4,%5.5\n")
                       .arg(100000 + r).arg(r).arg(line).arg(line + 1).arg(r % 97 + 1)
                       .toUtf8();
        }
    }
    return csv;
}

int runOnce(int count, bool stream)
{
    QTemporaryDir dir;
    const BatchTable table = CsvReader::read(receiptsCsv(count));
    const ReceiptBatch batch = ReceiptBatch::fromTable(table, ColumnMatch(table.columns));
    if (!batch.isPrintable())
        return 1;
    report::Report templateReport;
    report::loadTemplate(templateReport, QStringLiteral(PIAOJU_TEMPLATE));
    BatchDataset dataset(batch.receipts);
    const long inputKb = bench::procStatusKb("VmHWM"); // the file read, checked and held
    const QString pdf = dir.filePath(QStringLiteral("batch.pdf"));
    if (stream) {
        BatchPdf out(templateReport, dataset);
        out.check();
        out.write(pdf);
    } else {
        report::LayoutEngine engine(templateReport);
        engine.addDataset(&dataset);
        const report::PreparedReport prepared =
            engine.prepareEach(dataset.receiptCount(), [&](int receipt) { dataset.select(receipt); });
        report::ReportExport::toPdf(prepared, pdf);
    }
    std::printf("%ld %ld\n", bench::procStatusKb("VmHWM"), inputKb);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3)
        return runOnce(QString::fromLocal8Bit(argv[1]).toInt(), qstrcmp(argv[2], "stream") == 0);

    bench::printLoad();
    const QList<int> sizes = {10, 100, 1000};
    for (const char *mode : {"whole", "stream"}) {
        QList<double> peaks;
        QList<double> inputs;
        for (int count : sizes) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QString::number(count), QString::fromLatin1(mode)});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::printf("%s %d: failed\n", mode, count);
                return 1;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            peaks << figures.value(0).toDouble() / 1024.0;
            inputs << figures.value(1).toDouble() / 1024.0;
        }
        std::printf("%-6s peak: %.1f MB at 10, %.1f MB at 100, %.1f MB at 1,000 receipts; 1,000 / 10 = %.2f\n",
                    mode, peaks[0], peaks[1], peaks[2], peaks[2] / peaks[0]);
        // What the pages add on top of the input (the file's rows, receipts and dataset held).
        std::printf("%-6s above the input: %.1f MB at 10, %.1f MB at 100, %.1f MB at 1,000 receipts\n", mode,
                    peaks[0] - inputs[0], peaks[1] - inputs[1], peaks[2] - inputs[2]);
    }
    return 0;
}

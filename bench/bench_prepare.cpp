// One layout run of the default receipt template over N in-memory item rows, for profiling with
// callgrind (instruction counts per row should not grow with N):
//
//   valgrind --tool=callgrind bench_prepare 10000
//   bench_prepare 100000 --pdf FILE    also writes the pages as PDF: time per row and the peak
//                                      resident size the PDF adds beyond the prepared pages

#include "benchdataset.h"
#include "benchsupport.h"

#include "report/dataset.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"

#include <QGuiApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const report::Report receipt = report::defaultReceiptTemplate();
    bench::RowsDataset dataset(rows);
    const long startKb = bench::procStatusKb("VmHWM");
    const qint64 start = bench::monotonicNs();
    const report::PreparedReport prepared = report::LayoutEngine::prepare(receipt, &dataset);
    const double ms = bench::msSince(start);
    const long preparedKb = bench::procStatusKb("VmHWM");
    std::printf("%d rows: %lld pages in %.3f ms, %.3f us/row; prepared pages %.0f bytes/row\n",
                rows, static_cast<long long>(prepared.pages.size()), ms, ms * 1e3 / rows,
                (preparedKb - startKb) * 1024.0 / rows);
    if (argc > 3 && QByteArray(argv[2]) == "--pdf") {
        const qint64 pdfStart = bench::monotonicNs();
        report::ReportExport::toPdf(prepared, QString::fromLocal8Bit(argv[3]));
        const double pdfMs = bench::msSince(pdfStart);
        const long pdfKb = bench::procStatusKb("VmHWM");
        std::printf("%d rows to PDF: %.1f ms, %.2f us/row; peak beyond the prepared pages %.0f "
                    "bytes/row (aim: at most 1024)\n",
                    rows, pdfMs, pdfMs * 1e3 / rows, (pdfKb - preparedKb) * 1024.0 / rows);
    }
    return prepared.pages.isEmpty();
}

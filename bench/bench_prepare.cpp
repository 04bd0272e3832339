// One layout run of the default receipt template over N in-memory item rows, for profiling with
// callgrind (instruction counts per row should not grow with N):
//
//   valgrind --tool=callgrind bench_prepare 10000

#include "benchdataset.h"
#include "benchsupport.h"

#include "report/dataset.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/report.h"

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
    const qint64 start = bench::monotonicNs();
    const report::PreparedReport prepared = report::LayoutEngine::prepare(receipt, &dataset);
    const double ms = bench::msSince(start);
    std::printf("%d rows: %lld pages in %.3f ms, %.3f us/row\n", rows,
                static_cast<long long>(prepared.pages.size()), ms, ms * 1e3 / rows);
    return prepared.pages.isEmpty();
}

// Checking a batch against reading it: 10,000 CSV rows (2,500 receipts of four lines) read from
// the file (decode + split, what a second read would cost) and then checked (grouping, the grid's
// line rule on every line, capitals, header agreement). Median thread CPU time of 11 runs each, in one process (a loaded machine does not count).

#include "benchsupport.h"

#include "batch/columnmatch.h"
#include "batch/csvreader.h"
#include "batch/receiptbatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 10000;
    QByteArray csv = "日期,单号,客户名称,地址,品名,规格,单位,数量,单价,金额,备注\n";
    for (int row = 0; row < Rows; ++row) {
        const int receipt = row / 4;
        const double quantity = 1 + row % 7;
        const double price = 3.5 + (row % 13) * 1.25;
        csv += QStringLiteral("2026-12-%1,%2,客户%3有限公司,北京市海淀区中关村大街%3号,项目%4,规格,个,%5,%6,%7,备注\n")
                   .arg(1 + receipt % 28, 2, 10, QLatin1Char(u'0'))
                   .arg(100000 + receipt)
                   .arg(receipt)
                   .arg(row % 50)
                   .arg(quantity)
                   .arg(price)
                   .arg(quantity * price, 0, 'f', 2)
                   .toUtf8();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(csv);
    }

    std::vector<double> reads, checks;
    int receipts = 0;
    for (int run = 0; run < 11; ++run) {
        qint64 start = bench::threadCpuNs();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const BatchTable table = CsvReader::read(file.readAll());
        reads.push_back((bench::threadCpuNs() - start) / 1e6);

        start = bench::threadCpuNs();
        const ColumnMatch match(table.columns);
        const ReceiptBatch batch = ReceiptBatch::fromTable(table, match);
        checks.push_back((bench::threadCpuNs() - start) / 1e6);
        if (!batch.refusals.isEmpty()) {
            std::printf("refused: %s\n", qPrintable(batch.refusals.first().text()));
            return 1;
        }
        receipts = int(batch.receipts.size());
    }
    const double read = bench::median(reads);
    const double check = bench::median(checks);
    std::printf("%d rows (%d receipts, %.1f MB): read %.1f ms, check %.1f ms; check / read = %.2f\n", Rows,
                receipts, csv.size() / 1e6, read, check, check / read);
    return 0;
}

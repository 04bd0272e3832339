// The report engine against plain QPainter in the same run: prepare + render of a three-line
// receipt onto a QImage versus drawing the same texts directly, and prepare time for growing
// row counts (it should grow linearly).

#include "benchdataset.h"
#include "report/dataset.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/report.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

template <typename Work>
double secondsFor(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QImage blankPage()
{
    QImage image(827, 1169, QImage::Format_RGB32); // A4 at 100 dpi
    image.setDotsPerMeterX(qRound(100 / 0.0254));
    image.setDotsPerMeterY(qRound(100 / 0.0254));
    image.fill(Qt::white);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const report::Report receipt = report::defaultReceiptTemplate();
    bench::RowsDataset three(3);
    const report::PreparedReport prepared = report::LayoutEngine::prepare(receipt, &three);
    const report::PreparedPage &page = prepared.pages.first();

    // Baseline: the same strings drawn with one QPainter call each at the same device positions.
    QFont font = report::FontSpec().toQFont();
    const double pxPerMm = 100 / 25.4;
    const int repeats = 200;
    double best = 1e9, bestBaseline = 1e9;
    qint64 sink = 0;
    for (int round = 0; round < 5; ++round) {
        bestBaseline = std::min(bestBaseline, secondsFor([&] {
            for (int i = 0; i < repeats; ++i) {
                QImage image = blankPage();
                QPainter painter(&image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                painter.setFont(font);
                painter.setPen(Qt::black);
                for (const report::PreparedItem &item : page.items) {
                    const QRectF rect(item.rect.topLeft() * pxPerMm, item.rect.size() * pxPerMm);
                    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                     item.text);
                }
                sink += image.pixel(100, 100);
            }
        }));
        best = std::min(best, secondsFor([&] {
            for (int i = 0; i < repeats; ++i) {
                const report::PreparedReport run = report::LayoutEngine::prepare(receipt, &three);
                QImage image = blankPage();
                QPainter painter(&image);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                report::PagePainter::paintPage(run.pages.first(), painter);
                sink += image.pixel(100, 100);
            }
        }));
    }
    std::printf("three-line receipt, prepare + render to QImage: %.3f ms\n", best / repeats * 1e3);
    std::printf("same texts drawn directly with QPainter:        %.3f ms\n",
                bestBaseline / repeats * 1e3);
    std::printf("cost ratio to baseline: %.2fx (aim: at most 2x)\n", best / bestBaseline);

    double perRowAt10 = 0;
    for (int rows : {10, 1000, 10000, 30000, 100000}) {
        bench::RowsDataset dataset(rows);
        double fastest = 1e9, first = 0;
        int pages = 0;
        for (int round = 0; round < 3; ++round) {
            const double seconds = secondsFor([&] {
                pages = int(report::LayoutEngine::prepare(receipt, &dataset).pages.size());
            });
            if (round == 0)
                first = seconds;
            fastest = std::min(fastest, seconds);
        }
        const double perRow = fastest / rows;
        if (rows == 10)
            perRowAt10 = perRow;
        // The fastest run reuses the heap the runs before it freed, as long as the C library
        // keeps it (small sizes); larger runs hand it back and fault fresh pages in every time.
        // Per-row instruction counts stay flat (bench/README.md); the first run is printed too.
        std::printf("prepare %6d rows: %9.3f ms, %5d pages, %.2f us/row (%.2fx the 10-row cost per row; first run %.2f us/row)\n",
                    rows, fastest * 1e3, pages, perRow * 1e6, perRow / perRowAt10,
                    first / rows * 1e6);
    }
    return sink == 0;
}

// What two barcodes add to preparing a receipt: the default receipt of 8 item lines with a QR
// code (a verification link built from the number, total and date) and a Code 128 of the receipt
// number in its title, against the same receipt without them. Layout alone (prepare), and layout
// plus drawing the page at 150 dpi (what the preview and a PNG do). Runs alternate, medians of
// each, in thread CPU time; libzint is opened by a warm-up run first, as the program opens it once.
// Twice: with a link all in ASCII and with the date written in Chinese.
//
//   bench_barcode [runs]      default 300

#include "benchdataset.h"
#include "benchsupport.h"

#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/report.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

report::Report withTwoCodes()
{
    report::Report receipt = report::defaultReceiptTemplate();
    report::Band &title = receipt.page(0).bands[0];
    report::ReportObject qr;
    qr.type = report::ObjectType::Barcode;
    qr.name = QStringLiteral("VerifyCode");
    qr.geometry = QRectF(165, 1, 22, 22);
    qr.text = QStringLiteral("https://fp.example.cn/verify?no=[frxDBDataset1.\"发票号码\"]"
                             "&total=[frxDBDataset1.\"小写金额\"]&date=[frxDBDataset1.\"开票时间\"]");
    title.objects.append(qr);
    report::ReportObject linear;
    linear.type = report::ObjectType::Barcode;
    linear.name = QStringLiteral("NumberCode");
    linear.barcode.symbology = QStringLiteral("code128");
    linear.geometry = QRectF(140, 26, 48, 10);
    linear.text = QStringLiteral("[frxDBDataset1.\"编号\"]-2026-0001");
    title.objects.append(linear);
    return receipt;
}

// The receipt's own header values where the codes read them: a number of its own for each run
// (so no run can reuse another's symbol), the total and the date, the date either as 2026-12-13
// or as 2026年12月13日: Chinese in a QR code costs more, Zint looks for Hanzi runs in it.
class NumberedReceipt : public bench::RowsDataset
{
public:
    NumberedReceipt(int number, bool chineseInCode) : RowsDataset(8), m_number(number), m_chinese(chineseInCode) {}
    QVariant value(int row, int field) const override
    {
        switch (field) {
        case 6: return m_chinese ? QStringLiteral("2026年12月13日") : QStringLiteral("2026-12-13");
        case 8: return QStringLiteral("%1").arg(m_number, 6, 10, QLatin1Char('0'));
        case 16: return QStringLiteral("200.00");
        default: return RowsDataset::value(row, field);
        }
    }

private:
    int m_number;
    bool m_chinese;
};

// Thread CPU time: the machine is shared, and time another process has the core is not ours.
double prepareMs(const report::Report &report, bool draw, bool chineseInCode = false)
{
    static int number = 0;
    NumberedReceipt dataset(++number, chineseInCode);
    const qint64 start = bench::threadCpuNs();
    const report::PreparedReport prepared = report::LayoutEngine::prepare(report, &dataset);
    if (draw) {
        QImage image(1240, 1754, QImage::Format_RGB32); // A4 at 150 dpi
        image.setDotsPerMeterX(5906);
        image.setDotsPerMeterY(5906);
        image.fill(Qt::white);
        QPainter painter(&image);
        report::PagePainter::paintPage(prepared.pages.first(), painter);
    }
    const double ms = double(bench::threadCpuNs() - start) / 1e6;
    if (prepared.pages.isEmpty() || !prepared.errors.isEmpty()) {
        std::fprintf(stderr, "the receipt did not prepare: %s\n",
                     qPrintable(prepared.errors.join(u'\n')));
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    bench::printLoad();
    const report::Report plain = report::defaultReceiptTemplate();
    const report::Report coded = withTwoCodes();
    for (const bool chinese : {false, true}) {
        for (const bool draw : {false, true}) {
            prepareMs(plain, draw, chinese);
            prepareMs(coded, draw, chinese); // opens libzint
            std::vector<double> without;
            std::vector<double> with;
            for (int i = 0; i < runs; ++i) {
                without.push_back(prepareMs(plain, draw, chinese));
                with.push_back(prepareMs(coded, draw, chinese));
            }
            const double base = bench::median(without);
            const double codes = bench::median(with);
            std::printf("%-22s %-28s without codes %8.3f ms, with two codes %8.3f ms: %.2fx (aim: at most 1.2x)\n",
                        chinese ? "date in Chinese:" : "ASCII link:",
                        draw ? "prepare + draw at 150 dpi:" : "prepare:", base, codes, codes / base);
        }
    }
    return 0;
}

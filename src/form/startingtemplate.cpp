/*
 * Builds a first receipt Report for a paper: one page that takes the paper's size, orientation and
 * margins, with three bands over it. A title band holds the header fields and the item headings,
 * one master-data row over the receipt dataset holds five item columns, and a page footer holds
 * totals, remark and signatures. A single row pitch, worked out from the printable height, sets
 * every band's height and each text's vertical place. Rows turns a row index and a horizontal span
 * into a text object and numbers it through one counter shared by all bands, so names go Memo1,
 * Memo2… without repeating; captions are placed only for plain paper.
 */
#include "form/startingtemplate.h"

#include "form/formpaper.h"
#include "report/defaulttemplate.h"
#include "report/report.h"

#include "core/receiptfields.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int TitleRows = 4;
constexpr int FooterRows = 3;
constexpr int ItemLines = 8; // the entry grid's item rows
constexpr double MaxPitch = 8.0;
constexpr double MaxTextHeight = 5.0;

double tenth(double mm)
{
    // Rounds down to a tenth of a millimetre; the 1e-6 keeps a value such as 2.3, whose product
    // with 10 is stored just below 23, from dropping to 2.2.
    return std::floor(mm * 10.0 + 1e-6) / 10.0;
}

QString field(ReceiptFields::Field field)
{
    return ReceiptFields::reference(field);
}

// Places texts row by row within one band of the starting layout.
class Rows
{
public:
    Rows(Band &band, double pitch, double textHeight, int *counter, bool captions)
        : m_band(band), m_pitch(pitch), m_height(textHeight), m_counter(counter), m_captions(captions)
    {
    }

    // A caption printed beside a field: left out on pre-printed paper, which has its own.
    void caption(int row, double left, double width, const QString &text)
    {
        if (m_captions)
            this->text(row, left, width, text);
    }

    void text(int row, double left, double width, const QString &text,
              const DisplayFormat &format = DisplayFormat())
    {
        // The text is centred vertically in its row: with pitch 8 and height 5, row 2 starts at 16
        // + 1.5 = 17.5.
        const double top = tenth(row * m_pitch + (m_pitch - m_height) / 2);
        // The shared counter is raised before use, so the first object is Memo1.
        ReportObject object = ReportObject::makeText(
            QStringLiteral("Memo%1").arg(++*m_counter),
            QRectF(tenth(left), top, tenth(width), m_height), text);
        object.format = format;
        m_band.objects.append(object);
    }

private:
    Band &m_band;
    double m_pitch;
    double m_height;
    int *m_counter;
    bool m_captions;
};

Band makeBand(BandType type, const QString &name, double height)
{
    Band band;
    band.type = type;
    band.name = name;
    band.height = height;
    return band;
}

} // namespace

Report startingReceiptTemplate(const FormPaper &paper, StartingLayout layout)
{
    const bool captions = layout == StartingLayout::PlainPaper;
    Page page;
    page.name = QStringLiteral("Page1");
    page.paperSize = paper.paperSize;
    page.orientation = paper.orientation;
    page.margins = paper.margins;
    const double width = page.printableRect().width();
    const double height = page.printableRect().height();

    // One row pitch for the whole sheet: all item lines fit where the paper allows, at least
    // title, one line and footer always do.
    const int allRows = TitleRows + ItemLines + FooterRows;
    const int leastRows = TitleRows + 1 + FooterRows;
    // Pitch is at most 8 and normally fits all fifteen rows, but is raised to fit the eight least
    // rows, up to 5.5: height 150 gives min(8, 10) = 8; height 60 gives 4, raised to min(5.5, 7.5)
    // = 5.5; height 40 gives 2.67, raised to 5.
    double pitch = std::min(MaxPitch, height / allRows);
    pitch = tenth(std::max(pitch, std::min(5.5, height / leastRows)));
    // Text leaves at least 0.4 of the pitch free, up to 5: pitch 8 gives 5, pitch 5 gives 4.6.
    const double textHeight = tenth(std::min(MaxTextHeight, pitch - 0.4));
    int memo = 0;

    // Columns of the item table, as parts of the printable width.
    const double columns[] = {0.0, 0.36, 0.50, 0.64, 0.80, 1.0};
    const auto column = [&](int i) { return width * columns[i]; };
    // Each column is one millimetre narrower than its share: with width 180, the first spans 180 ×
    // 0.36 − 1 = 63.8 and the second starts at 64.8.
    const auto columnWidth = [&](int i) { return width * (columns[i + 1] - columns[i]) - 1.0; };

    Band title = makeBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), TitleRows * pitch);
    Rows t(title, pitch, textHeight, &memo, captions);
    // The first row splits the width into thirds for date, category and number.
    t.text(0, 1, width / 3 - 2, field(ReceiptFields::InvoiceDate), DisplayFormat::chineseDate());
    t.text(0, width / 3, width / 3 - 2, field(ReceiptFields::Category));
    t.text(0, 2 * width / 3, width / 3 - 1, field(ReceiptFields::Number));
    t.caption(1, 1, 19, QStringLiteral("顾客名称："));
    t.text(1, 20, width - 21, field(ReceiptFields::Customer));
    t.caption(2, 1, 11, QStringLiteral("地址："));
    t.text(2, 12, width - 13, field(ReceiptFields::Address));
    const QString headings[] = {QStringLiteral("项     目"), QStringLiteral("单位"),
                                QStringLiteral("数量"), QStringLiteral("单价"),
                                QStringLiteral("金额")};
    // Row 3 carries only captions, so the pre-printed layout leaves it empty.
    for (int i = 0; i < 5; ++i)
        t.caption(3, column(i) + 1, columnWidth(i), headings[i]);

    Band master = makeBand(BandType::MasterData, QStringLiteral("MasterData1"), pitch);
    master.datasetName = ReceiptFields::datasetName();
    master.keepHeader = true;
    Rows m(master, pitch, textHeight, &memo, captions);
    // Takes the five consecutive fields from Item on; columns 3 and 4 print with two decimals.
    for (int i = 0; i < 5; ++i)
        m.text(0, column(i) + 1, columnWidth(i), field(ReceiptFields::Field(ReceiptFields::Item + i)),
               i >= 3 ? DisplayFormat::number(2) : DisplayFormat());

    Band footer = makeBand(BandType::PageFooter, QStringLiteral("PageFooter1"), FooterRows * pitch);
    Rows f(footer, pitch, textHeight, &memo, captions);
    // Footer row 0 splits at 58% of the width between the amount in words and the total.
    const double split = width * 0.58;
    f.caption(0, 1, 46, QStringLiteral("合计金额大写（人民币）："));
    f.text(0, 47, split - 48, field(ReceiptFields::Capitals));
    f.caption(0, split, 30, QStringLiteral("合计金额(小写)："));
    f.text(0, split + 30, width - split - 31, field(ReceiptFields::Total),
           DisplayFormat::currency(2));
    f.caption(1, 1, 11, QStringLiteral("备注："));
    f.text(1, 12, width - 13, field(ReceiptFields::Remark));
    f.caption(2, 1, 15, QStringLiteral("开票人："));
    f.text(2, 16, width * 0.30 - 16, field(ReceiptFields::Issuer));
    f.caption(2, width * 0.32, 15, QStringLiteral("收款人："));
    f.text(2, width * 0.32 + 15, width * 0.28 - 15, field(ReceiptFields::Payee));
    // The last caption is capped at 35 mm or the width left after 62%, less one.
    f.caption(2, width * 0.62, std::min(35.0, width * 0.38 - 1), QStringLiteral("开票单位(盖章)："));

    page.bands = {title, master, footer};

    return receiptTemplateOf(page);
}

} // namespace report

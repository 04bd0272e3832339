/*
 * Builds the built-in receipt template in code: one A4 portrait page with a title band, a
 * master-data band bound to the receipt dataset, and a page footer. Each band is filled with
 * 5-high text objects. BandBuilder chains text() calls and shares one counter across bands, so
 * every object gets a distinct MemoN name. receiptTemplateOf() wraps any page into a report with
 * the receipt dataset as its main dataset, one copy and a fixed printer name.
 */
#include "report/defaulttemplate.h"

#include "report/report.h"

#include "core/receiptfields.h"

namespace report {

namespace {

QString field(ReceiptFields::Field field)
{
    return ReceiptFields::reference(field);
}

// Every text of the receipt: 5 mm high, Arial 10 pt, black, no frame, left aligned.
class BandBuilder
{
public:
    // memoCounter is held by pointer, so it must outlive the builder; all three builders here
    // share the same int.
    BandBuilder(BandType type, const QString &name, double height, int *memoCounter)
        : m_counter(memoCounter)
    {
        m_band.type = type;
        m_band.name = name;
        m_band.height = height;
    }

    BandBuilder &text(double left, double top, double width, const QString &text,
                      const DisplayFormat &format = DisplayFormat())
    {
        // The pre-increment names the first object Memo1; the 12, 5 and 11 texts here run Memo1 to
        // Memo28.
        ReportObject object = ReportObject::makeText(
            QStringLiteral("Memo%1").arg(++*m_counter), QRectF(left, top, width, 5.0), text);
        object.format = format;
        m_band.objects.append(object);
        return *this;
    }

    // Returns a reference, so datasetName and keepHeader can be set before the band is appended.
    // The append copies the band, so later builder changes do not reach the page.
    Band &band() { return m_band; }

private:
    Band m_band;
    int *m_counter;
};

} // namespace

Report defaultReceiptTemplate()
{
    int memo = 0;
    Page page;
    page.name = QStringLiteral("Page1");
    page.paperSize = QSizeF(210.0, 297.0);
    page.orientation = Page::Orientation::Portrait;
    page.margins = QMarginsF(10.0, 10.0, 10.0, 10.0);

    BandBuilder title(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 48.0, &memo);
    // Positions are left, top and width within the band, in the same units as the page's 210 × 297
    // size; every height is fixed by text().
    title.text(3, 5, 37, field(ReceiptFields::InvoiceDate))
        .text(55, 4.7, 41, field(ReceiptFields::Category))
        .text(104, 4.6, 32, field(ReceiptFields::Number))
        .text(8, 14, 25, QStringLiteral("顾客名称："))
        .text(27, 15, 110, field(ReceiptFields::Customer))
        .text(8, 23, 25, QStringLiteral("地址："))
        .text(19, 23, 119, field(ReceiptFields::Address))
        .text(11, 40, 16, QStringLiteral("项     目"))
        .text(37, 40, 25, QStringLiteral("单位"))
        .text(59, 39.7, 25, QStringLiteral("数量"))
        .text(86, 40, 25, QStringLiteral("单价"))
        .text(116, 40.3, 25, QStringLiteral("金额"));
    page.bands.append(title.band());

    BandBuilder master(BandType::MasterData, QStringLiteral("MasterData1"), 8.0, &memo);
    master.band().datasetName = ReceiptFields::datasetName();
    master.band().keepHeader = true;
    // Price and amount show two decimals; the footer's total uses the currency format with two.
    master.text(8.2, 1.8, 21, field(ReceiptFields::Item))
        .text(35.2, 1.8, 21, field(ReceiptFields::Unit))
        .text(62.2, 1.8, 21, field(ReceiptFields::Quantity))
        .text(89.2, 1.8, 21, field(ReceiptFields::Price), DisplayFormat::number(2))
        .text(117.2, 1.6, 21, field(ReceiptFields::Amount), DisplayFormat::number(2));
    page.bands.append(master.band());

    BandBuilder footer(BandType::PageFooter, QStringLiteral("PageFooter1"), 36.0, &memo);
    footer.text(7, 3, 47, QStringLiteral("合计金额大写（人民币）："))
        .text(50, 3, 49, field(ReceiptFields::Capitals))
        .text(96, 3.2, 30, QStringLiteral("合计金额(小写)："))
        .text(125, 3, 54, field(ReceiptFields::Total), DisplayFormat::currency(2))
        .text(7, 12, 25, QStringLiteral("备注："))
        .text(19, 12, 118, field(ReceiptFields::Remark))
        .text(6, 23, 25, QStringLiteral("开票人："))
        .text(20, 23, 27, field(ReceiptFields::Issuer))
        .text(43, 23, 25, QStringLiteral("收款人："))
        .text(57, 23, 36, field(ReceiptFields::Payee))
        .text(95, 23, 35, QStringLiteral("开票单位(盖章)："));
    page.bands.append(footer.band());

    return receiptTemplateOf(page);
}

Report receiptTemplateOf(const Page &page)
{
    Report report;
    report.setMainDatasetName(ReceiptFields::datasetName());
    PrintOptions options;
    options.printerName = QStringLiteral("预设");
    options.copies = 1;
    report.setPrintOptions(options);
    report.addPage(page);
    return report;
}

} // namespace report

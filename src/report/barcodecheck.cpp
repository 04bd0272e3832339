/*
 * Decides whether each prepared barcode prints readably at a given resolution. problem() tests one
 * symbol in a fixed order and returns the first failure: encoding error, empty symbol, fit in the
 * box, bar height, then module width. check() runs problem() on every barcode item, names each
 * failure after its template object when it can, and drops repeated lines.
 */
#include "report/barcodecheck.h"

#include "report/barcodeplacement.h"
#include "report/barcodesymbol.h"
#include "report/preparedreport.h"
#include "report/report.h"

namespace report {

namespace {

// Number of characters of the content that are quoted before it is cut off with an ellipsis.
constexpr int ShownContent = 24;

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QString BarcodeCheck::problem(const BarcodeSymbol &symbol, const QString &content,
                              const QSizeF &boxMm, double dpi)
{
    if (!symbol.error.isEmpty())
        return symbol.error;
    if (!symbol.isValid())
        return QStringLiteral("没有可打印的条码");
    const BarcodePlacement placement = BarcodePlacement::fit(symbol, QRectF(QPointF(), boxMm));
    if (!placement.isValid())
        return QStringLiteral("框高 %1 mm 放不下条纹和下面的文字，请加高条码的框")
            .arg(number(boxMm.height()));
    if (placement.barHeight > 0) {
        // Bars lower than 15 % of the code's width leave a hand scanner's line little room.
        const double bars = placement.barHeight * placement.barScale;
        // For example, a code 60 modules wide at 0.3 mm per module needs bars of at least 0.15 ×
        // 60 × 0.3 = 2.7 mm.
        const double least = MinimumBarHeight * symbol.size.width() * placement.module;
        if (bars < least - 1e-9)
            return QStringLiteral("条纹只有 %1 mm 高，不到条码宽度的 15%（%2 mm），扫描枪难以对准；"
                                  "请加高条码的框")
                .arg(number(bars), number(least));
    }
    const double dotMm = 25.4 / dpi;
    // At 300 dpi a dot is 25.4 / 300 ≈ 0.085 mm, so a module needs at least 0.169 mm. The 1e-9
    // slack keeps an exact fit from failing.
    if (placement.module < MinimumDots * dotMm - 1e-9) {
        const QString shown = content.size() > ShownContent
            ? content.left(ShownContent) + QStringLiteral("…")
            : content;
        return QStringLiteral("内容 “%1” 在 %2 × %3 mm 的框里每个模块只有 %4 mm，"
                              "不到 %5 dpi 的两个点（%6 mm），扫不出来；"
                              "请加大条码的框、缩短内容，或换用分辨率更高的打印机")
            .arg(shown, number(boxMm.width()), number(boxMm.height()),
                 QString::number(placement.module, 'f', 3), QString::number(qRound(dpi)),
                 QString::number(MinimumDots * dotMm, 'f', 3));
    }
    return QString();
}

QStringList BarcodeCheck::check(const PreparedReport &prepared, double dpi, const Report *report)
{
    QStringList lines;
    for (const PreparedPage &page : prepared.pages) {
        for (const PreparedItem &item : page.items) {
            if (item.kind != PreparedItem::Kind::Barcode)
                continue;
            const QString why = item.barcode
                ? problem(*item.barcode, item.text, item.rect.size(), dpi)
                : QStringLiteral("没有可打印的条码");
            if (why.isEmpty())
                continue;
            // Without a report, or for an object with an empty name, the item is named by its
            // source id after a #.
            QString name = QStringLiteral("#%1").arg(item.sourceId);
            if (report) {
                if (const ReportObject *object = report->object(item.sourceId);
                    object && !object->name.isEmpty())
                    name = object->name;
            }
            lines.append(QStringLiteral("条码 %1：%2。").arg(name, why));
        }
    }
    // A barcode drawn on several pages with the same problem gives identical lines, and is listed
    // only once.
    lines.removeDuplicates();
    return lines;
}

} // namespace report

/*
 * Checks a page design against its paper in three stages and stops at the first stage that fails.
 * The stages are margins that leave no printable area, page bands taller than the printable
 * height, and each body band taller than the room between them. Comparisons allow a small
 * tolerance, so layout rounding raises no false problems.
 */
#include "report/bandfit.h"

#include "report/page.h"

namespace report {

namespace {

constexpr double Tolerance = 1e-6; // mm, as the layout engine rounds

QString mm(double value)
{
    // Up to ten significant digits, so 12.5 prints as 12.5 rather than 12.500000.
    return QString::number(value, 'g', 10);
}

double pageBandsHeight(const Page &page)
{
    double height = 0.0;
    for (const Band &band : page.bands) {
        if (band.type == BandType::PageHeader || band.type == BandType::PageFooter)
            height += band.height;
    }
    return height;
}

} // namespace

double BandFit::bodyHeight(const Page &page)
{
    return page.printableRect().height() - pageBandsHeight(page);
}

QStringList BandFit::problems(const Page &page)
{
    QStringList lines;
    const QRectF printable = page.printableRect();
    const QSizeF size = page.size();
    // Returning here keeps the later checks from repeating a cause that has already been named.
    if (printable.height() <= Tolerance || printable.width() <= Tolerance) {
        lines.append(QStringLiteral("页面 %1 的页边距（上 %2 mm、下 %3 mm、左 %4 mm、右 %5 mm）占满了 %6 × %7 mm 的纸，"
                                    "没有可打印的地方，请在设计器中减小页边距。")
                         .arg(page.name, mm(page.margins.top()), mm(page.margins.bottom()), mm(page.margins.left()),
                              mm(page.margins.right()), mm(size.width()), mm(size.height())));
        return lines;
    }
    const double body = bodyHeight(page);
    // For example, a printable height of 100 mm with a 60 mm header and a 45 mm footer gives a
    // body of -5 mm, which is reported once with both bands named.
    if (body < -Tolerance) {
        QStringList names;
        for (const Band &band : page.bands) {
            if (band.type == BandType::PageHeader || band.type == BandType::PageFooter)
                names << QStringLiteral("%1 %2 mm").arg(band.name, mm(band.height));
        }
        lines.append(QStringLiteral("页面 %1 的页眉和页脚（%2）共高 %3 mm，超过了可打印的 %4 mm，"
                                    "请在设计器中降低它们的高度。")
                         .arg(page.name, names.join(QStringLiteral("、")), mm(pageBandsHeight(page)),
                              mm(printable.height())));
        return lines;
    }
    for (const Band &band : page.bands) {
        if (band.type == BandType::PageHeader || band.type == BandType::PageFooter)
            continue;
        // Each body band is checked on its own, so several bands that are too tall each get a
        // line.
        if (band.height > body + Tolerance) {
            lines.append(QStringLiteral("区域 %1 高 %2 mm，而页面 %3 上页眉与页脚之间只有 %4 mm，"
                                        "它放不进一页，请在设计器中降低它的高度。")
                             .arg(band.name, mm(band.height), page.name, mm(body)));
        }
    }
    return lines;
}

} // namespace report

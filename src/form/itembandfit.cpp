/*
 * Works out, without changing the page, how a master data band must change to print on a form's
 * item rows. The plan holds new heights for the band above, the item band and shrunk page footers,
 * and new geometries for fitted fields and footer objects. First-page band positions come from
 * BandPlacement before and after the planned heights are applied to a copy of the page, so every
 * new geometry is measured from the band's new origin. Sizes are rounded to hundredths of a
 * millimetre, and each obstacle is thrown as Error before any plan is returned.
 */
#include "form/itembandfit.h"

#include "report/bandplacement.h"
#include "report/page.h"

#include "core/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

QString mm(double value)
{
    return QString::number(value, 'f', 2);
}

double roundMm(double value)
{
    // Rounds to 0.01 mm, so 12.3456 becomes 12.35. Rounded values are compared with the stored
    // ones, so changes that would do nothing are skipped.
    return std::round(value * 100.0) / 100.0;
}

QRectF rounded(const QRectF &rect)
{
    return QRectF(roundMm(rect.left()), roundMm(rect.top()), roundMm(rect.width()),
                  roundMm(rect.height()));
}

} // namespace

ItemBandFit::Plan ItemBandFit::plan(const Page &page, int bandId, const FormRows::Table &table,
                                    const FormBoxes &boxes, int anchorObjectId, double anchorX)
{
    const int index = page.indexOfBand(bandId);
    if (index < 0 || page.bands[index].type != BandType::MasterData)
        throw Error(QStringLiteral("只有数据区域（每行一条明细的区域）可以按表格的行排列。"));
    const Band &band = page.bands[index];
    const QList<QRectF> rects = BandPlacement::firstPage(page);
    const QRectF printable = page.printableRect();
    Plan plan;

    // The band's top moves with the bottom of the band printed just above it.
    const int above = BandPlacement::bandAbove(page, index);
    const double top = rects[index].top();
    // With no band above, the band's top is fixed by the top margin, so the first row must already
    // lie within 0.005 mm of it.
    if (above < 0) {
        if (std::abs(table.top - top) > 0.005)
            throw Error(QStringLiteral("区域 %1 上面没有别的区域，它从上边距 %2 mm 处开始，"
                                       "无法移到表格第 1 行的 %3 mm 处。请在它上面加一个标题区域，"
                                       "或在页面设置里把上边距改为 %3 mm。")
                            .arg(band.name, mm(top), mm(table.top)));
    } else {
        // The band above is resized so that its bottom meets the first row: a band above starting
        // at 20 mm, with the table at 35 mm, gets a height of 15.
        const double height = roundMm(table.top - rects[above].top());
        if (height < 0)
            throw Error(QStringLiteral("表格第 1 行（%1 mm）在区域 %2 的上边（%3 mm）之上，"
                                       "区域 %4 无法移到那里。请检查选中的方框是不是明细的第 1 行。")
                            .arg(mm(table.top), page.bands[above].name, mm(rects[above].top()),
                                 band.name));
        if (height != page.bands[above].height)
            plan.bandHeights.append({page.bands[above].id, height});
    }
    const double pitch = roundMm(table.pitch);
    if (pitch != band.height)
        plan.bandHeights.append({band.id, pitch});

    // The page footers stand on the bottom margin: they start no higher than the table's end.
    const double tableBottom = table.top + table.rows * table.pitch;
    if (tableBottom > printable.bottom() + 0.005)
        throw Error(QStringLiteral("表格的 %1 行到 %2 mm，超出了纸张可打印区域的下边（%3 mm）。"
                                   "请在页面设置里检查纸张大小和下边距。")
                        .arg(table.rows)
                        .arg(mm(tableBottom), mm(printable.bottom())));
    double footerHeight = 0;
    for (const Band &footer : page.bands) {
        if (footer.type == BandType::PageFooter)
            footerHeight += footer.height;
    }
    const double room = printable.bottom() - tableBottom;
    QList<int> shrunk;
    // Worked example: footers of 10 and 8 mm with 12 mm of room leave an excess of 6. All of it is
    // taken from the first footer, which drops to 4, while the second keeps 8.
    if (footerHeight > room + 0.005) {
        // Shrinks the footers from the first down (the lowest keeps its height longest).
        double excess = footerHeight - room;
        for (int i = 0; i < page.bands.size() && excess > 0.005; ++i) {
            const Band &footer = page.bands[i];
            if (footer.type != BandType::PageFooter || footer.height <= 0)
                continue;
            const double cut = std::min(excess, footer.height);
            excess -= cut;
            plan.bandHeights.append({footer.id, roundMm(footer.height - cut)});
            shrunk.append(i);
        }
    }
    Page changed = page;
    for (const auto &[id, height] : std::as_const(plan.bandHeights))
        changed.bands[changed.indexOfBand(id)].height = height;
    const QList<QRectF> newRects = BandPlacement::firstPage(changed);
    // Objects of a shrunk footer keep their place on the page where the band still holds them.
    for (int i : std::as_const(shrunk)) {
        // Shrinking a footer moves its top down by shift. Moving its objects up by the same amount
        // keeps them where they printed before, clamped at the band's top.
        const double shift = newRects[i].top() - rects[i].top();
        for (const ReportObject &object : page.bands[i].objects) {
            QRectF g = object.geometry;
            g.moveTop(std::max(0.0, g.top() - shift));
            if (g != object.geometry)
                plan.geometries.insert(object.id, rounded(g));
        }
    }

    // Each field into its column's box in the first row: the box it covers most across (a
    // starting layout's columns seldom match the form's), the anchored one where it was put.
    const double rowMiddle = table.top + table.pitch / 2;
    const QPointF origin = newRects[index].topLeft();
    const QPointF oldOrigin = rects[index].topLeft();
    const auto rowBox = [&](double x) -> std::optional<QRectF> {
        const std::optional<QRectF> box = boxes.boxAt(QPointF(x, rowMiddle));
        // Only a box aligned with the table's first row, in both top and height within Tolerance,
        // counts, so a field is never fitted into a box of a header or footer row.
        if (!box || std::abs(box->top() - table.top) > FormRows::Tolerance
            || std::abs(box->height() - table.pitch) > FormRows::Tolerance)
            return std::nullopt;
        return box;
    };
    struct Claim
    {
        int objectId;
        double cover; // mm of the box's width the field covers; infinite for the anchor
    };
    QHash<double, Claim> claims; // by the box's left edge
    QHash<double, QRectF> claimedBoxes;
    for (const ReportObject &object : band.objects) {
        if (object.type != ObjectType::Text)
            continue;
        std::optional<QRectF> best;
        double cover = 0;
        if (object.id == anchorObjectId) {
            best = rowBox(anchorX);
            cover = std::numeric_limits<double>::infinity();
        } else {
            const QRectF extent = object.geometry.translated(oldOrigin).normalized();
            QHash<double, double> covered;
            QHash<double, QRectF> found;
            // Samples the field's width every 0.5 mm at sample centres and credits each sample to
            // the row box under it; a 10 mm field gives 20 samples, or 10 mm of cover.
            for (double x = extent.left() + 0.25; x < extent.right(); x += 0.5) {
                if (const std::optional<QRectF> box = rowBox(x)) {
                    covered[box->left()] += 0.5;
                    found.insert(box->left(), *box);
                }
            }
            for (auto it = covered.cbegin(); it != covered.cend(); ++it) {
                if (it.value() > cover) {
                    cover = it.value();
                    best = found.value(it.key());
                }
            }
        }
        if (!best) {
            plan.unfitted.append(object.name);
            continue;
        }
        const auto taken = claims.constFind(best->left());
        if (taken != claims.cend()) {
            // One field per box: the field covering more of the box keeps it, and ties go to the
            // field met first. The anchor's infinite cover always wins. The losing field is listed
            // as unfitted.
            if (taken->cover >= cover) {
                plan.unfitted.append(object.name);
                continue;
            }
            plan.unfitted.append(band.objects[band.indexOfObject(taken->objectId)].name);
        }
        claims.insert(best->left(), {object.id, cover});
        claimedBoxes.insert(best->left(), *best);
    }
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        const QRectF box = claimedBoxes.value(it.key());
        // The row's height from the pitch, so the field sits alike in every row.
        const QRectF row(box.left(), table.top, box.width(), table.pitch);
        // fitInside pads the box within the pitch-high row, and the result is then moved from page
        // mm into the band's coordinates at its new origin.
        const QRectF fitted = rounded(FormBoxes::fitInside(row).translated(-origin));
        if (fitted != band.objects[band.indexOfObject(it->objectId)].geometry)
            plan.geometries.insert(it->objectId, fitted);
    }
    return plan;
}

} // namespace report

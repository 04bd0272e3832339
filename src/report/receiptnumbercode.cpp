/*
 * Finds a spot for a receipt-number QR object. bandFor picks the first title band, else the first
 * page header. place sizes a square to that band's height and the printable width, then tries four
 * corners, right side first. It returns the first corner whose clearance-padded square touches no
 * existing object.
 */
#include "report/receiptnumbercode.h"

#include "report/page.h"

#include "core/receiptfields.h"

namespace report {

namespace {

constexpr double Clearance = 1.0; // mm kept free around the code

const Band *bandFor(const Page &page)
{
    for (BandType type : {BandType::ReportTitle, BandType::PageHeader}) {
        for (const Band &band : page.bands) {
            if (band.type == type)
                return &band;
        }
    }
    return nullptr;
}

bool isFree(const Band &band, const QRectF &rect)
{
    const QRectF kept = rect.adjusted(-Clearance, -Clearance, Clearance, Clearance);
    for (const ReportObject &object : band.objects) {
        const QRectF taken = object.geometry.normalized();
        // A line's box has no area; one that crosses the corner still takes it.
        if (kept.intersects(taken.adjusted(-0.01, -0.01, 0.01, 0.01)))
            return false;
    }
    return true;
}

} // namespace

std::optional<ReceiptNumberCode> ReceiptNumberCode::place(const Page &page)
{
    const Band *band = bandFor(page);
    if (!band)
        return std::nullopt;
    const double width = page.printableRect().width();
    // The preferred 20 mm is shrunk to leave 1 mm on each side of the smaller of band height and
    // width; a 15 mm band on an 80 mm width gives 13 mm, above the 12 mm minimum.
    const double side = std::min(PreferredSide, std::min(band->height, width) - 2 * Clearance);
    if (side < SmallestSide)
        return std::nullopt;
    const double right = width - Clearance - side;
    const double bottom = band->height - Clearance - side;
    // With that 13 mm side, bottom equals Clearance, so the two lower corners repeat the upper
    // ones.
    const QList<QPointF> corners = {{right, Clearance}, {right, bottom}, {Clearance, Clearance},
                                    {Clearance, bottom}};
    for (const QPointF &corner : corners) {
        const QRectF rect(corner, QSizeF(side, side));
        if (!isFree(*band, rect))
            continue;
        ReceiptNumberCode placed;
        placed.bandId = band->id;
        placed.code.type = ObjectType::Barcode;
        placed.code.name = QStringLiteral("ReceiptNumberCode");
        placed.code.geometry = rect;
        placed.code.text = ReceiptFields::reference(ReceiptFields::Number);
        return placed;
    }
    return std::nullopt;
}

} // namespace report

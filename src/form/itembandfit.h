#pragma once

#include "form/formrows.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <utility>

namespace report {

struct Page;

// Fitting a master data band to the item rows of a pre-printed form: its top onto the first
// row's top rule (by the height of the band just above it), its height to the rows' pitch, each
// of its text fields into its column's box in the first row, and the page footer no higher than
// the table's last row, so that every receipt line prints on its own row of the one sheet. Only
// works out the change; the designer applies it as one undo step.
class ItemBandFit
{
public:
    struct Plan
    {
        // New heights by band id: the band above, the item band, the page footers.
        QList<std::pair<int, double>> bandHeights;
        // New geometries by object id, in band coordinates after the change: the item band's
        // fitted fields, page footer objects kept at their place on the page.
        QHash<int, QRectF> geometries;
        // The item band's text fields left as they were: no box of the first row under them, or
        // their box taken by a field that covers more of it.
        QStringList unfitted;
    };

    // Plans the fit of band bandId of page to table. The field anchorObjectId goes into the
    // first-row box at anchorX (page mm, where the operator put it); every other text field of
    // the band into the first-row box it covers most across, one field a box. Throws Error
    // naming what stands in the way: the
    // band is no master data band, no band above it to move its top, the first row above the band
    // over it, the table beyond the printable area.
    static Plan plan(const Page &page, int bandId, const FormRows::Table &table,
                     const FormBoxes &boxes, int anchorObjectId, double anchorX);
};

} // namespace report

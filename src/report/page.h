#pragma once

#include "report/band.h"
#include "report/pagebackground.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace report {

// One page design of a report: paper (portrait size in mm plus orientation), margins in mm and the
// bands laid out within the printable area.
struct Page
{
    enum class Orientation { Portrait, Landscape };

    QString name;
    QSizeF paperSize = QSizeF(210.0, 297.0); // mm, as the paper is named (portrait: width < height)
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins = QMarginsF(10.0, 10.0, 10.0, 10.0); // mm
    QList<Band> bands;
    PageBackground background; // the scanned paper form, shown while designing only

    // The sheet as printed, orientation applied, in mm.
    QSizeF size() const;
    // The printable area in page coordinates (mm).
    QRectF printableRect() const;

    int indexOfBand(int bandId) const; // -1 when absent

    friend bool operator==(const Page &, const Page &) = default;
};

} // namespace report

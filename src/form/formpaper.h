// form: the pre-printed paper form (paper sizes, starting layouts, calibration, boxes and item rows).
#pragma once

#include "report/page.h"

#include <QList>
#include <QString>

namespace report {

// A paper that receipt forms come on: continuous or cut dot-matrix forms and the office sizes.
// paperSize and orientation as a Page stores them, so Page::size() is the sheet as printed.
struct FormPaper
{
    QString name;
    QSizeF paperSize;
    Page::Orientation orientation = Page::Orientation::Portrait;
    QMarginsF margins; // a starting layout's margins on this paper

    QSizeF size() const; // the sheet as printed, mm

    // The common form papers, the receipt's own A4 last.
    static QList<FormPaper> all();
    // The catalogue entry printed at size (mm, as on the sheet, to 0.5 mm); -1 when none.
    static int indexOfSize(const QSizeF &size);
};

} // namespace report

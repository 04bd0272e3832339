#pragma once

#include "form/formboxes.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace report {

// The item rows of a pre-printed form's table, seen from one box in its first row: the
// horizontal rules below it, across that box's column, at one equal pitch. A master data band
// prints its rows one pitch apart, so a band fitted to these rows puts every receipt line on its
// row; a table whose rows are not equally spaced cannot take such a band and says so.
class FormRows
{
public:
    // How far a row's rule may lie from where the equal pitch puts it (mm): the scan's rules are
    // found to a few hundredths, and a field fitted with the default padding still stays well
    // inside its box.
    static constexpr double Tolerance = 0.15;
    // A row this much shorter or taller than the pitch still looks like an item row (an unequal
    // table); beyond it, the table has ended (a totals row, the form's footer).
    static constexpr double RowLikeness = 0.15;

    struct Table
    {
        QRectF firstRow;   // the box the rows were found from (page mm)
        double top = 0;    // the first row's top rule
        double pitch = 0;  // from one row's top rule to the next's
        int rows = 0;      // equally spaced rows found, at most the rows asked for
    };

    struct Result
    {
        Table table;
        // Why no band can be fitted (rows not equally spaced, no box); empty when one can.
        QString problem;
        bool ok() const { return problem.isEmpty(); }
    };

    // The rows of the table from the box around point, at most `wanted` of them (the receipt's
    // item lines). One row only (no rule below at a row's distance) is a box, not a table: the
    // result is ok with rows == 1.
    static Result find(const FormBoxes &boxes, const QPointF &point, int wanted);
};

} // namespace report

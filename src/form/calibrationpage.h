#pragma once

#include "report/preparedreport.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace report {

// The sheet an operator prints (without correction) and measures to calibrate a printer:
// millimetre rulers along the top and left edges and four labelled crosshairs 20 mm in from the
// corners, e.g. (20, 20), (190, 20), (20, 277) and (190, 277) on A4.
class CalibrationPage
{
public:
    static constexpr double Inset = 20.0; // mm from each edge to the crosshairs

    // The crosshair centres (mm) in the order A (top left), B (top right), C (bottom left),
    // D (bottom right); the calibration dialog asks for A and D.
    static QList<QPointF> marks(const QSizeF &paperMm = QSizeF(210, 297));
    // The crosshair labels, "A" .. "D".
    static QStringList markNames();

    static PreparedPage make(const QSizeF &paperMm = QSizeF(210, 297));
};

} // namespace report

#pragma once

#include <QSizeF>
#include <QString>

namespace report {

// Continuous forms on a dot-matrix printer's tractor: 241 mm (9.5 in) or 381 mm (15 in) wide, in
// lengths of whole inches and their halves and thirds. The printer moves the paper in line
// steps of 1/6 inch and knows the form's length only as a number of them (ESC C n), so a form
// length that is no whole number of steps moves each form a little off the one before, and a
// box of forms drifts by the sum.
namespace ContinuousForm {

inline constexpr double LineStepMm = 25.4 / 6; // 1/6 inch

// Whether a sheet this wide (mm) is a continuous form: 241 or 381 mm, to half a millimetre.
bool isContinuousWidth(double widthMm);
// The length (mm) of the whole number of line steps nearest to lengthMm (at least one step).
double nearestLength(double lengthMm);
// How far lengthMm lies from a whole number of line steps, mm (0 when it is one, to 0.01 mm).
double lengthError(double lengthMm);
// For a continuous-form sheet (mm) whose length is no whole number of line steps: what this does
// over a run of forms and the nearest real length. Empty for every other sheet.
QString lengthWarning(const QSizeF &sheetMm);

} // namespace ContinuousForm

} // namespace report

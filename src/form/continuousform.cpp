/*
 * Checks whether a continuous-form sheet's length is a whole number of 1/6-inch line steps, and
 * words a warning when it is not. lengthWarning uses isContinuousWidth to choose the sheets it
 * applies to, then lengthError and nearestLength to give the drift per form and the length to use
 * instead.
 */
#include "form/continuousform.h"

#include <cmath>

namespace report::ContinuousForm {

namespace {
constexpr double Exact = 0.01; // mm: 93.13 is 22 line steps (93.1333 mm) as forms are labelled
} // namespace

bool isContinuousWidth(double widthMm)
{
    return std::abs(widthMm - 241.0) < 0.5 || std::abs(widthMm - 381.0) < 0.5;
}

double nearestLength(double lengthMm)
{
    // Example: 93.0 mm is 21.97 steps, which rounds to 22, giving 93.133 mm. A length under half a
    // step still gives one step.
    const double steps = std::max(1.0, std::round(lengthMm / LineStepMm));
    return steps * LineStepMm;
}

double lengthError(double lengthMm)
{
    const double error = std::abs(lengthMm - nearestLength(lengthMm));
    return error < Exact ? 0.0 : error;
}

QString lengthWarning(const QSizeF &sheetMm)
{
    // Non-finite or non-positive lengths, and sheets of other widths, get no warning.
    if (!std::isfinite(sheetMm.height()) || sheetMm.height() <= 0 || !isContinuousWidth(sheetMm.width()))
        return {};
    const double error = lengthError(sheetMm.height());
    if (error == 0.0)
        return {};
    const double nearest = nearestLength(sheetMm.height());
    const int steps = int(std::lround(nearest / LineStepMm));
    // With 93.0 mm the error is 0.13 mm, about 13 mm over a hundred forms; 22 steps is 3.667
    // inches.
    return QStringLiteral("连续纸的长度 %1 mm 不是打印机行距（1/6 英寸）的整数倍：每张差 %2 mm，一百张差 %3 mm，"
                          "票据会逐张走偏。请在页面设置中改为 %4 mm（%5 行，即 %6 英寸）。")
        .arg(sheetMm.height(), 0, 'f', 2)
        .arg(error, 0, 'f', 2)
        .arg(error * 100, 0, 'f', 0)
        .arg(nearest, 0, 'f', 2)
        .arg(steps)
        .arg(steps / 6.0, 0, 'g', 4);
}

} // namespace report::ContinuousForm

/*
 * Finds a form table's equally spaced item rows below the box around a point. The box itself is
 * row one; the horizontal rules crossing the point's column are then walked from top to bottom.
 * Each rule lying within Tolerance of where the running pitch puts the next row's bottom is taken
 * as a row. The first rule off that prediction ends the table. If that rule still lies within
 * RowLikeness of one pitch below the last row, the result carries a problem about unequal rows
 * instead of a short table.
 */
#include "form/formrows.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

QString mm(double value)
{
    return QString::number(value, 'f', 2);
}

// The horizontal rules that cross x, top to bottom; pieces of one rule found apart count once.
QList<double> rulesAcross(const FormBoxes &boxes, double x)
{
    QList<double> positions;
    for (const FormRule &rule : boxes.rules()) {
        if (rule.orientation == Qt::Horizontal && rule.from - FormBoxes::SpanSlack <= x
            && x <= rule.to + FormBoxes::SpanSlack)
            positions.append(rule.position);
    }
    std::sort(positions.begin(), positions.end());
    QList<double> merged;
    for (double position : std::as_const(positions)) {
        // Sorted positions closer than half the Tolerance to the last kept one are dropped. Two
        // pieces of one rule at 50.00 and 50.05 give one entry, so a duplicate cannot end the
        // table early.
        if (merged.isEmpty() || position - merged.last() > FormRows::Tolerance / 2)
            merged.append(position);
    }
    return merged;
}

} // namespace

FormRows::Result FormRows::find(const FormBoxes &boxes, const QPointF &point, int wanted)
{
    Result result;
    const std::optional<QRectF> box = boxes.boxAt(point);
    if (!box) {
        result.problem = QStringLiteral("这里没有底图上的方框。");
        return result;
    }
    Table &table = result.table;
    table.firstRow = *box;
    table.top = box->top();
    table.pitch = box->height();
    table.rows = 1;
    double last = box->bottom();
    for (double rule : rulesAcross(boxes, point.x())) {
        if (table.rows >= wanted)
            break;
        if (rule <= last + Tolerance)
            continue; // the row's own rules, and those above it
        // Worked example: a first row from 40 to 46 gives pitch 6. With one row found, the next
        // bottom is predicted at 40 + 2 × 6 = 52, so a rule at 52.1 is accepted.
        const double predicted = table.top + (table.rows + 1) * table.pitch;
        if (std::abs(rule - predicted) <= Tolerance) {
            ++table.rows;
            last = rule;
            // The pitch from the whole run, so a long table does not gather each row's error.
            table.pitch = (last - table.top) / table.rows;
            continue;
        }
        const double height = rule - last;
        if (std::abs(height / table.pitch - 1.0) <= RowLikeness) {
            result.problem = QStringLiteral("表格的行距不相等：第 1 至 %1 行每行 %2 mm，第 %3 行 %4 mm。"
                                            "数据区域每一行都一样高，无法让每一行都对准表格；"
                                            "请检查底图上找到的线条（票据底图…），"
                                            "或把各行的字段分别放进方框。")
                                 .arg(table.rows)
                                 .arg(mm(table.pitch))
                                 .arg(table.rows + 1)
                                 .arg(mm(height));
            if (table.rows == 1)
                result.problem = QStringLiteral("表格的行距不相等：第 1 行 %1 mm，第 2 行 %2 mm。"
                                                "数据区域每一行都一样高，无法让每一行都对准表格；"
                                                "请检查底图上找到的线条（票据底图…），"
                                                "或把各行的字段分别放进方框。")
                                     .arg(mm(table.pitch), mm(height));
        }
        break; // the table ends here
    }
    return result;
}

} // namespace report

/*
 * Builds the calibration sheet as a PreparedPage of items in millimetres: ruler ticks and numbers
 * along the top and left edges, four crosshairs with rings and coordinate labels at marks(), and a
 * title with instructions near the vertical middle. marks and markNames give the same points and
 * letters the page draws, in the same order, so a measured crosshair can be paired with its
 * designed position. Nothing here applies a calibration; the page shows where the printer really
 * puts each mark.
 */
#include "form/calibrationpage.h"

namespace report {

namespace {

// Lines are 0.1 mm thick unless a width is given, held as the frame width; the two ends become the
// rect's corners.
PreparedItem line(const QPointF &from, const QPointF &to, double widthMm = 0.1)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Line;
    item.rect = QRectF(from, to); // a line runs from topLeft() to bottomRight(), even if inverted
    item.style.frame.width = widthMm;
    return item;
}

// All texts here share one font family and wrap inside their rect; only size, alignment and weight
// vary.
PreparedItem text(const QRectF &rect, const QString &content, double pointSize,
                  HAlign align = HAlign::Left, bool bold = false)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Text;
    item.rect = rect;
    item.text = content;
    item.style.font.family = QStringLiteral("DejaVu Sans");
    item.style.font.pointSize = pointSize;
    item.style.font.bold = bold;
    item.style.hAlign = align;
    item.style.wordWrap = true;
    return item;
}

} // namespace

QList<QPointF> CalibrationPage::marks(const QSizeF &paperMm)
{
    // Each corner is Inset from both edges; on A4, right is 190 and bottom is 277.
    const double right = paperMm.width() - Inset;
    const double bottom = paperMm.height() - Inset;
    return {{Inset, Inset}, {right, Inset}, {Inset, bottom}, {right, bottom}};
}

QStringList CalibrationPage::markNames()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
}

PreparedPage CalibrationPage::make(const QSizeF &paperMm)
{
    PreparedPage page;
    page.size = paperMm;
    QList<PreparedItem> &items = page.items;

    // Rulers from the sheet's edges: ticks every mm, longer every 5 and 10 mm, numbers every 10.
    // The first millimetres usually fall in the printer's unprintable margin; the numbers say
    // where the ruler stands.
    for (int mm = 1; mm < int(paperMm.width()); ++mm) {
        // Tick length by position: 30 mm gets 5 mm, 35 gets 3.5 and 37 gets 2. Ticks run from 1 mm
        // up to the last whole millimetre before the edge, so there is none at 0.
        const double length = mm % 10 == 0 ? 5.0 : (mm % 5 == 0 ? 3.5 : 2.0);
        items.append(line({double(mm), 0.0}, {double(mm), length}));
        // The number sits in a 10 mm box centred on its tick, just below the longest ticks, e.g.
        // 25 to 35 mm for the 30 tick.
        if (mm % 10 == 0)
            items.append(text(QRectF(mm - 5.0, 5.3, 10.0, 3.5), QString::number(mm), 6,
                              HAlign::Center));
    }
    // The left ruler mirrors the top one. Its numbers sit to the right of the ticks, in a 3.5 mm
    // high box running from 1.6 mm above the tick.
    for (int mm = 1; mm < int(paperMm.height()); ++mm) {
        const double length = mm % 10 == 0 ? 5.0 : (mm % 5 == 0 ? 3.5 : 2.0);
        items.append(line({0.0, double(mm)}, {length, double(mm)}));
        if (mm % 10 == 0)
            items.append(text(QRectF(5.5, mm - 1.6, 9.0, 3.5), QString::number(mm), 6));
    }

    const QList<QPointF> centres = marks(paperMm);
    const QStringList names = markNames();
    constexpr double Arm = 8.0;
    for (int i = 0; i < centres.size(); ++i) {
        const QPointF c = centres[i];
        // Each arm reaches 8 mm from the centre, and the lines are 0.15 mm thick, slightly bolder
        // than the ruler ticks; a 4 mm square drawn around the centre marks the point to measure.
        items.append(line({c.x() - Arm, c.y()}, {c.x() + Arm, c.y()}, 0.15));
        items.append(line({c.x(), c.y() - Arm}, {c.x(), c.y() + Arm}, 0.15));
        PreparedItem ring;
        ring.kind = PreparedItem::Kind::Rectangle;
        ring.rect = QRectF(c.x() - 2.0, c.y() - 2.0, 4.0, 4.0);
        ring.style.frame.width = 0.1;
        items.append(ring);
        // Labels sit inside the page, away from the nearest edges.
        const bool right = c.x() > paperMm.width() / 2;
        const bool lower = c.y() > paperMm.height() / 2;
        const QRectF label(right ? c.x() - 42.0 : c.x() + 2.0, lower ? c.y() - 7.0 : c.y() + 2.0,
                           40.0, 5.0);
        items.append(text(label,
                          QStringLiteral("%1 (%2, %3)").arg(names[i]).arg(c.x()).arg(c.y()), 8,
                          right ? HAlign::Right : HAlign::Left, true));
    }

    // The title starts 40 mm above the middle and the instructions 25 mm above it, both with 30 mm
    // side margins; on A4 the middle is 148.5 mm.
    const double middle = paperMm.height() / 2;
    items.append(text(QRectF(30, middle - 40, paperMm.width() - 60, 10),
                      QStringLiteral("打印机校准页"), 16, HAlign::Center, true));
    items.append(text(
        QRectF(30, middle - 25, paperMm.width() - 60, 60),
        QStringLiteral("1. 用要校准的打印机打印本页，打印时不要选“适合页面”或任何缩放。\n"
                       "2. 用直尺量出十字线 A 和 D 的中心到纸张左边缘和上边缘的距离（毫米）。\n"
                       "3. 在“打印机校准”对话框中填入量得的距离，程序算出偏移和比例，"
                       "以后在这台打印机上打印时自动校正。\n"
                       "上边和左边的刻度尺从纸张边缘量起，每格 1 毫米。"),
        10));
    return page;
}

} // namespace report

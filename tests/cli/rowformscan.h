#pragma once

// A 241 x 93 mm receipt form with eight item rows 7.5 mm apart, and its scan: a sheet drawn with
// QPainter at 300 dpi, turned a little and lying on a scanner's dark open lid, saved as PNG with
// its resolution. Drawn apart from the report tests' scan generator (other geometry, strokes,
// ink and lid), so the walk meets a form the program's own tests did not shape.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace RowFormScan {

inline constexpr double Dpi = 300.0;
inline constexpr double RowPitch = 7.5; // mm
inline constexpr int ItemRows = 8;
inline const QSizeF Sheet(241, 93);

// The form as printed, page mm: a caption cell before each value box, the item table below.
struct Form
{
    QHash<QString, QRectF> valueBoxes;   // field name -> its box (header and footer fields)
    QList<std::pair<QString, QRectF>> captions; // printed caption and its cell
    QList<double> columns;               // the item table's vertical rules, left to right
    QStringList columnFields;            // field of each column
    double firstRowTop = 0;              // the top rule of item row 1
    QRectF itemBox(int column, int row) const
    {
        return QRectF(QPointF(columns[column], firstRowTop + row * RowPitch),
                      QPointF(columns[column + 1], firstRowTop + (row + 1) * RowPitch));
    }
};

inline Form form()
{
    Form f;
    const auto row = [&](double top, double bottom,
                         const QList<std::tuple<QString, QString, double, double>> &cells) {
        // caption, field, caption's left, value's right; the value follows its caption
        for (int i = 0; i < cells.size(); ++i) {
            const auto &[caption, field, left, right] = cells[i];
            const double captionRight = left + (caption.size() + 1) * 3.0;
            f.captions.append({caption, QRectF(QPointF(left, top), QPointF(captionRight, bottom))});
            f.valueBoxes.insert(field, QRectF(QPointF(captionRight, top), QPointF(right, bottom)));
        }
    };
    row(5, 11, {{QStringLiteral("开票日期"), QStringLiteral("开票时间"), 8, 81},
                {QStringLiteral("行业分类"), QStringLiteral("行业分类"), 81, 150},
                {QStringLiteral("发票号码"), QStringLiteral("发票号码"), 150, 233}});
    row(11, 17, {{QStringLiteral("顾客名称"), QStringLiteral("顾客名称"), 8, 110},
                 {QStringLiteral("地址"), QStringLiteral("地址"), 110, 180},
                 {QStringLiteral("备注"), QStringLiteral("备注"), 180, 233}});
    f.columns = {8, 98, 123, 153, 188, 233};
    f.columnFields = {QStringLiteral("项目"), QStringLiteral("单位"), QStringLiteral("数量"),
                      QStringLiteral("单价"), QStringLiteral("金额")};
    const QStringList headings{QStringLiteral("项 目"), QStringLiteral("单位"),
                               QStringLiteral("数量"), QStringLiteral("单价"),
                               QStringLiteral("金额")};
    for (int i = 0; i < headings.size(); ++i)
        f.captions.append({headings[i], QRectF(QPointF(f.columns[i], 17),
                                               QPointF(f.columns[i + 1], 22))});
    f.firstRowTop = 22;
    const double footerTop = f.firstRowTop + ItemRows * RowPitch; // 82
    row(footerTop, footerTop + 6,
        {{QStringLiteral("合计大写"), QStringLiteral("大写金额"), 8, 100},
         {QStringLiteral("小写"), QStringLiteral("小写金额"), 100, 150},
         {QStringLiteral("开票人"), QStringLiteral("开票人"), 150, 192},
         {QStringLiteral("收款人"), QStringLiteral("收款人"), 192, 233}});
    return f;
}

// Every printed rule of the form, page mm.
inline QList<QLineF> rules(const Form &f)
{
    QList<QLineF> lines;
    const auto box = [&](const QRectF &r) {
        lines += {QLineF(r.topLeft(), r.topRight()), QLineF(r.bottomLeft(), r.bottomRight()),
                  QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topRight(), r.bottomRight())};
    };
    for (const QRectF &r : f.valueBoxes)
        box(r);
    for (const auto &caption : f.captions)
        box(caption.second);
    for (int row = 0; row < ItemRows; ++row)
        for (int column = 0; column + 1 < f.columns.size(); ++column)
            box(f.itemBox(column, row));
    return lines;
}

// The scan: the sheet turned by degrees about its centre, its corner at offsetMm on the lid.
struct Scan
{
    QImage image;
    QTransform pageToPixel;
};

inline Scan scan(const Form &f, double degrees, const QPointF &offsetMm)
{
    const double pxPerMm = Dpi / 25.4;
    const QSizeF bed = Sheet + QSizeF(2 * offsetMm.x(), 2 * offsetMm.y());
    Scan s;
    s.image = QImage((bed * pxPerMm).toSize(), QImage::Format_RGB32);
    s.image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    s.image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    s.image.fill(QColor(58, 60, 66)); // the open lid, dark
    s.pageToPixel = QTransform()
                        .translate(offsetMm.x() + Sheet.width() / 2, offsetMm.y() + Sheet.height() / 2)
                        .rotate(degrees)
                        .translate(-Sheet.width() / 2, -Sheet.height() / 2)
        * QTransform::fromScale(pxPerMm, pxPerMm);
    QPainter painter(&s.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(s.pageToPixel);
    painter.fillRect(QRectF(QPointF(0, 0), Sheet), QColor(250, 249, 244)); // slightly warm paper
    // Green-grey ink, 0.2 mm strokes, square ends so the corners close.
    QPen pen(QColor(40, 110, 90), 0.2);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    for (const QLineF &line : rules(f))
        painter.drawLine(line);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(3); // mm, as the painter's unit
    painter.setFont(font);
    for (const auto &[caption, cell] : f.captions)
        painter.drawText(cell, Qt::AlignCenter, caption);
    painter.end();
    return s;
}

} // namespace RowFormScan

#pragma once

// A second, independent maker of test scans: a flatbed scanner (or a phone) seen from the image it
// writes. A paper form is laid on a glass of a given size under a lid of a given shade, anywhere
// on it (touching an edge, cut off by it), turned a little or a quarter, cropped, photographed at
// a slant; the form has solid, dashed and dotted rules of any width in any ink, captions made of
// pseudo-glyph strokes (no font is involved, so every machine draws the same) and paper grain.
// Everything is drawn through one page-to-image transform, which is the truth a registration is
// measured against.

#include <QBuffer>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QMetaType>
#include <QtMath>

namespace FlatbedScan {

enum class Stroke { Solid, Dashed, Dotted };

struct Rule
{
    QLineF line; // mm on the sheet, horizontal or vertical
    Stroke stroke = Stroke::Solid;
};

struct Sheet
{
    QSizeF paper;             // mm
    QList<Rule> rules;        // every straight line printed, box edges included
    QList<QRectF> captions;   // mm: where a caption's glyphs sit (left-aligned in their box)
    QRectF title;             // mm: the form's title, centred at the top
    double width = 0.25;      // mm: the rules' stroke
    QColor ink = QColor(20, 60, 160); // a blue-printed form
};

// A shop's receipt form: a title, a header of two rows of boxes with captions at their left, an
// item table with rowCount rows of equal pitch and a header row, a totals row. Rules of the item
// rows are drawn in itemStroke.
inline Sheet shopForm(const QSizeF &paper, int rowCount = 6, Stroke itemStroke = Stroke::Solid)
{
    Sheet sheet;
    sheet.paper = paper;
    const double left = 8, right = paper.width() - 8, w = right - left;
    const auto hline = [&](double y, double x0, double x1, Stroke s = Stroke::Solid) {
        sheet.rules.append({QLineF(x0, y, x1, y), s});
    };
    const auto vline = [&](double x, double y0, double y1, Stroke s = Stroke::Solid) {
        sheet.rules.append({QLineF(x, y0, x, y1), s});
    };
    sheet.title = QRectF(paper.width() / 2 - 30, 4, 60, 6);
    // Header: two rows of 8 mm, split at 60 %.
    const double top = 13;
    for (int r = 0; r <= 2; ++r)
        hline(top + 8 * r, left, right);
    vline(left, top, top + 16);
    vline(right, top, top + 16);
    vline(left + w * 0.6, top, top + 16);
    for (int r = 0; r < 2; ++r) {
        sheet.captions.append(QRectF(left + 1.5, top + 8 * r + 2, 18, 4));
        sheet.captions.append(QRectF(left + w * 0.6 + 1.5, top + 8 * r + 2, 12, 4));
    }
    // Item table: a header row of 7 mm, then rows of 7.5 mm.
    const double tableTop = top + 20, pitch = 7.5;
    const double tableBottom = tableTop + 7 + pitch * rowCount;
    hline(tableTop, left, right);
    hline(tableTop + 7, left, right);
    for (int r = 1; r < rowCount; ++r)
        hline(tableTop + 7 + pitch * r, left, right, itemStroke);
    hline(tableBottom, left, right);
    const double columns[] = {0, 0.38, 0.5, 0.62, 0.78, 1};
    for (double c : columns)
        vline(left + w * c, tableTop, tableBottom, (c > 0 && c < 1) ? itemStroke : Stroke::Solid);
    for (int c = 0; c < 5; ++c)
        sheet.captions.append(QRectF(left + w * columns[c] + 1.5, tableTop + 1.5, 8, 4));
    // Totals: one box under the table.
    const double totals = tableBottom + 3;
    if (totals + 9 < paper.height() - 3) {
        hline(totals, left, right);
        hline(totals + 8, left, right);
        vline(left, totals, totals + 8);
        vline(right, totals, totals + 8);
        sheet.captions.append(QRectF(left + 1.5, totals + 2, 30, 4));
    }
    return sheet;
}

// The corners of every solid rule's ends: what a registration must put in the right place.
inline QList<QPointF> checkPoints(const Sheet &sheet)
{
    QList<QPointF> points;
    for (const Rule &rule : sheet.rules)
        points << rule.line.p1() << rule.line.p2();
    return points;
}

struct Setup
{
    double dpi = 300;
    QSizeF glass = QSizeF(216, 297); // mm, the scanner's bed
    QPointF at = QPointF(20, 30);    // mm: where the sheet's centre lies on the glass (bed coords)
    double degrees = 0;              // the sheet's lean on the glass, clockwise
    QColor lid = QColor(58, 60, 66); // what the glass shows around the sheet
    // Cropped to this rectangle of the glass (mm); empty: the whole glass.
    QRectF crop;
    int quarterTurns = 0;            // the written image turned clockwise by this many quarters
    // A phone photo instead: the flat image's corners moved by these (mm at the image's scale).
    QPolygonF keystone;
    double statedDpi = -1;           // what the file says; -1: the true dpi, 0: nothing
    const char *format = "png";
    int quality = 80;
    int grain = 6;                   // ± grey levels of paper texture noise
};

struct Scan
{
    QByteArray file;
    QImage image;             // as written (before the file's compression)
    QTransform pageToPixel;   // sheet mm to image point (0, 0 at the first pixel's outer corner)
};

namespace detail {

inline void drawRule(QPainter &painter, const Rule &rule, const QColor &ink, double width)
{
    QPen pen(ink, width, Qt::SolidLine, Qt::FlatCap);
    if (rule.stroke == Stroke::Dashed) {
        pen.setDashPattern({3.0 / width, 1.5 / width}); // 3 mm dashes, 1.5 mm gaps
    } else if (rule.stroke == Stroke::Dotted) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setWidthF(std::max(width, 0.3));
        pen.setDashPattern({0.01, 0.8 / pen.widthF()}); // a dot every 0.8 mm
    }
    painter.setPen(pen);
    painter.drawLine(rule.line);
}

// Caption-like strokes: each "glyph" a few short bars in a square cell, cells packed from the left.
inline void drawGlyphs(QPainter &painter, const QRectF &area, const QColor &ink, quint32 seed)
{
    QRandomGenerator random(seed);
    const double cell = area.height();
    painter.setPen(QPen(ink, cell * 0.09, Qt::SolidLine, Qt::RoundCap));
    for (double x = area.left(); x + cell <= area.right() + 0.01; x += cell * 1.1) {
        for (int s = 0; s < 4; ++s) {
            const double ax = x + random.bounded(cell * 0.8), ay = area.top() + random.bounded(cell);
            const bool across = random.bounded(2) == 0;
            const double len = cell * (0.3 + random.bounded(0.5));
            painter.drawLine(QLineF(ax, ay, across ? std::min(ax + len, x + cell) : ax,
                                    across ? ay : std::min(ay + len, area.top() + cell)));
        }
    }
}

} // namespace detail

inline Scan scan(const Sheet &sheet, const Setup &setup)
{
    const double perMm = setup.dpi / 25.4;
    const QRectF bedArea = setup.crop.isEmpty() ? QRectF(QPointF(0, 0), setup.glass) : setup.crop;
    const QSize flatSize(qRound(bedArea.width() * perMm), qRound(bedArea.height() * perMm));
    // Sheet mm -> glass mm -> flat image pixels.
    const QTransform sheetToGlass
        = QTransform::fromTranslate(-sheet.paper.width() / 2, -sheet.paper.height() / 2)
        * QTransform().rotate(setup.degrees) * QTransform::fromTranslate(setup.at.x(), setup.at.y());
    const QTransform glassToFlat = QTransform::fromTranslate(-bedArea.left(), -bedArea.top())
        * QTransform::fromScale(perMm, perMm);
    QTransform flatToImage;
    QSize imageSize = flatSize;
    if (!setup.keystone.isEmpty()) {
        const QPolygonF from({QPointF(0, 0), QPointF(flatSize.width(), 0),
                              QPointF(flatSize.width(), flatSize.height()), QPointF(0, flatSize.height())});
        QPolygonF to = from;
        for (int i = 0; i < 4 && i < setup.keystone.size(); ++i)
            to[i] += setup.keystone[i] * perMm;
        QTransform::quadToQuad(from, to, flatToImage);
    }
    const int turns = ((setup.quarterTurns % 4) + 4) % 4;
    if (turns % 2)
        imageSize.transpose();
    // Turning the written image clockwise: a flat point (x, y) goes to (H - y, x) for one quarter.
    QTransform turn;
    if (turns == 1)
        turn = QTransform(0, 1, -1, 0, flatSize.height(), 0);
    else if (turns == 2)
        turn = QTransform(-1, 0, 0, -1, flatSize.width(), flatSize.height());
    else if (turns == 3)
        turn = QTransform(0, -1, 1, 0, 0, flatSize.width());
    Scan result;
    const QTransform glassToImage = glassToFlat * flatToImage * turn;
    result.pageToPixel = sheetToGlass * glassToImage;

    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(setup.lid);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The glass's own edges are where the scanner stops: nothing beyond them shows.
        painter.setTransform(glassToImage);
        painter.setClipRect(QRectF(QPointF(0, 0), setup.glass));
        painter.setTransform(result.pageToPixel);
        // A soft shadow along the sheet's lower right edges, as a lid left open throws.
        painter.fillRect(QRectF(QPointF(0.3, 0.3), sheet.paper), setup.lid.darker(130));
        painter.fillRect(QRectF(QPointF(0, 0), sheet.paper), QColor(247, 246, 240));
        for (const Rule &rule : sheet.rules)
            detail::drawRule(painter, rule, sheet.ink, sheet.width);
        quint32 seed = 11;
        for (const QRectF &caption : sheet.captions)
            detail::drawGlyphs(painter, caption, sheet.ink.darker(110), ++seed);
        detail::drawGlyphs(painter, sheet.title, sheet.ink, 3);
    }
    if (setup.grain > 0) {
        QRandomGenerator grain(29);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int d = int(grain.bounded(2 * setup.grain + 1)) - setup.grain;
                const QRgb p = line[x];
                line[x] = qRgb(qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255),
                               qBound(0, qBlue(p) + d, 255));
            }
        }
    }
    const double stated = setup.statedDpi < 0 ? setup.dpi : setup.statedDpi;
    const int dotsPerMeter = stated > 0 ? qRound(stated / 0.0254) : 0;
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    result.image = image;
    QBuffer buffer(&result.file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, setup.format, setup.quality);
    if (stated <= 0 && result.file.startsWith("\x89PNG")) {
        // Qt writes a pHYs chunk even for 0: take it out, a file that states nothing.
        const qsizetype at = result.file.indexOf("pHYs");
        if (at > 4)
            result.file.remove(at - 4, 4 + 4 + 9 + 4);
    } else if (stated <= 0 && result.file.startsWith("\xff\xd8")) {
        // JFIF density units 0: an aspect ratio only.
        const qsizetype at = result.file.indexOf(QByteArray("JFIF\0", 5));
        if (at > 0)
            result.file[at + 7] = 0;
    }
    return result;
}

// The largest distance (mm) between where sheet points truly are and where a registration's
// pixel-to-page mapping puts them.
inline double cornerError(const Sheet &sheet, const Scan &scan, const QTransform &pixelToPage)
{
    double worst = 0;
    for (const QPointF &p : checkPoints(sheet))
        worst = std::max(worst, QLineF(pixelToPage.map(scan.pageToPixel.map(p)), p).length());
    return worst;
}

} // namespace FlatbedScan

Q_DECLARE_METATYPE(FlatbedScan::Setup)

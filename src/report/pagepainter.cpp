/*
 * Paints prepared pages and template pages onto any QPainter in millimetres. paintPage and
 * paintDesignPage save the painter, scale it so one unit is a millimetre, optionally draw the
 * scanned form behind, then paint each item, restoring the painter at the end. paintItem
 * dispatches on the item's kind, and text goes through paintText, which lays glyphs out in device
 * pixels. paintObject wraps a template object in a throwaway PreparedItem, so the designer draws
 * objects through the same code as printed pages.
 */
#include "report/pagepainter.h"

#include "report/bandplacement.h"
#include "report/barcodeencoder.h"
#include "report/barcodepainter.h"
#include "report/page.h"
#include "report/rasterimage.h"
#include "report/reportobject.h"
#include "report/textfit.h"

#include "core/error.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>

namespace report {

namespace {

Qt::Alignment alignmentFlags(const TextStyle &style)
{
    Qt::Alignment flags;
    switch (style.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Justify: flags |= Qt::AlignJustify; break;
    }
    switch (style.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

QPen framePen(const Frame &frame)
{
    // An invalid colour falls back to black.
    QPen pen(frame.color.isValid() ? frame.color : QColor(Qt::black));
    pen.setWidthF(frame.width); // mm; 0 draws the thinnest line the device has
    // Square caps and mitre joins extend strokes by half their width past the ends, so frame sides
    // drawn as separate lines meet at the corners without notches.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintFrame(QPainter &painter, const QRectF &rect, const Frame &frame)
{
    // Returns before touching the pen when no side is drawn.
    if (frame.sides == Frame::NoSide)
        return;
    painter.setPen(framePen(frame));
    if (frame.sides.testFlag(Frame::Left))
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.sides.testFlag(Frame::Top))
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.sides.testFlag(Frame::Right))
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.sides.testFlag(Frame::Bottom))
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void paintPicture(QPainter &painter, const QRectF &rect, const QImage &image, bool keepAspect)
{
    if (image.isNull())
        return;
    QRectF target = rect;
    if (keepAspect) {
        QSizeF size = image.size();
        // size starts in image pixels and is scaled to fit the box in mm. A 400×200 image in a
        // 50×50 box becomes 50×25, centred with 12.5 mm above and below.
        size.scale(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), size);
        target.moveCenter(rect.center());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

// The text part of PagePainter::paintTextBox. fontMayStay: the caller keeps the painter's state
// (paintPage saves and restores it around all its items), so the font may be left set. Within a
// page consecutive texts mostly share one font, and setting it again would have the painter
// resolve a fresh copy and look its glyph engine up once more: about a third of drawing a short
// text on screen and in a PDF.
void paintText(QPainter &painter, const QRectF &rectMm, const QString &text, const TextStyle &style,
               bool fontMayStay)
{
    // A fill is skipped when invalid or fully transparent.
    if (style.fill.isValid() && style.fill.alpha() > 0)
        painter.fillRect(rectMm, style.fill);
    if (!text.isEmpty()) {
        // Text is laid out in device pixels with a font sized for the current zoom, so glyphs
        // are hinted for the device and measure the same on screen, paper and PDF.
        const QTransform transform = painter.worldTransform();
        const QRectF deviceRect = transform.mapRect(rectMm);
        // Pixels per mm is the length of the transformed x unit vector, so the value stays right
        // under rotation. At a 300 dpi printer scale this is 300/25.4 ≈ 11.81.
        const double pixelsPerMm = qSqrt(transform.m11() * transform.m11()
                                         + transform.m12() * transform.m12());
        const QPaintDevice *device = painter.device();
        const double dpi = device ? device->logicalDpiY() : 96.0;
        // zoom compares that scale with the device's own dpi. On the printer above it is 1. In a
        // 96 dpi preview at 200%, pixelsPerMm ≈ 7.56 gives zoom 2, so a 10 pt font is set at 20
        // pt.
        const double zoom = pixelsPerMm * 25.4 / dpi;

        const double pointSize = style.shrinkToFit
            ? TextFit::printedPointSize(text, style, rectMm.size())
            : style.font.pointSize;
        QFont font = style.font.toQFont();
        // setPointSizeF accepts only sizes above zero, hence the 0.1 floor for tiny boxes or
        // zooms.
        font.setPointSizeF(qMax(0.1, pointSize * zoom));
        int flags = int(alignmentFlags(style));
        if (style.wordWrap)
            flags |= Qt::TextWordWrap;

        // The font is set before save(), so restore() below keeps it and the next text with an
        // equal font skips setFont. paintPage's outer save and restore clear it afterwards.
        if (fontMayStay && !(painter.font() == font))
            painter.setFont(font);
        painter.save();
        // Dropping the mm scale makes deviceRect and the zoomed font line up in device pixels.
        // restore() brings the mm scale back for the frame.
        painter.resetTransform();
        if (!fontMayStay)
            painter.setFont(font);
        painter.setPen(style.font.color.isValid() ? style.font.color : QColor(Qt::black));
        painter.drawText(deviceRect, flags, text);
        painter.restore();
    }
    // The frame is drawn over the text, in mm, with the full transform back in place.
    paintFrame(painter, rectMm, style.frame);
}

} // namespace

BarcodeSymbol PagePainter::encodeForDisplay(const ReportObject &object)
{
    // Only Error is caught; any other exception from the encoder reaches the caller. On failure
    // the symbol carries just the error message.
    try {
        return BarcodeEncoder().encode(object.barcode, object.text);
    } catch (const Error &error) {
        BarcodeSymbol failed;
        failed.error = error.message();
        return failed;
    }
}

void PagePainter::applyMillimetreScale(QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    const double dpiX = device ? device->logicalDpiX() : 96.0;
    const double dpiY = device ? device->logicalDpiY() : 96.0;
    // After this, one unit is one mm: at 96 dpi that is about 3.78 pixels per mm. Without a
    // device, 96 dpi is assumed.
    painter.scale(dpiX / 25.4, dpiY / 25.4);
}

void PagePainter::paintTextBox(QPainter &painter, const QRectF &rectMm, const QString &text,
                               const TextStyle &style)
{
    paintText(painter, rectMm, text, style, false);
}

void PagePainter::paintItem(const PreparedItem &item, QPainter &painter)
{
    switch (item.kind) {
    case PreparedItem::Kind::Text:
        paintTextBox(painter, item.rect, item.text, item.style);
        break;
    case PreparedItem::Kind::Line:
        painter.setPen(framePen(item.style.frame));
        // Drawn corner to corner, so a rect with negative width or height gives a rising line.
        painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
        break;
    case PreparedItem::Kind::Rectangle:
        painter.setPen(framePen(item.style.frame));
        painter.setBrush(item.style.fill.isValid() ? QBrush(item.style.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(item.rect);
        // The brush is reset so items painted later are not filled with this rectangle's colour.
        painter.setBrush(Qt::NoBrush);
        break;
    case PreparedItem::Kind::Picture:
        if (item.style.fill.isValid())
            painter.fillRect(item.rect, item.style.fill);
        paintPicture(painter, item.rect, item.image, item.keepAspectRatio);
        paintFrame(painter, item.rect, item.style.frame);
        break;
    case PreparedItem::Kind::Barcode:
        BarcodePainter::paint(painter, item.rect, item.barcode.get());
        paintFrame(painter, item.rect, item.style.frame);
        break;
    }
}

void PagePainter::paintBackground(const QImage &image, const QRectF &rectMm, QPainter &painter,
                                  double degrees)
{
    // A null image or an empty placement draws nothing.
    if (image.isNull() || rectMm.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translate, rotate, translate back: the image turns about its rectangle's centre after being
    // scaled into it.
    if (degrees != 0) {
        // A deskewed scan: scaled into its rectangle, then turned about the rectangle's centre.
        painter.translate(rectMm.center());
        painter.rotate(degrees);
        painter.translate(-rectMm.center());
    }
    painter.drawImage(rectMm, image);
    painter.restore();
}

void PagePainter::paintPage(const PreparedPage &page, QPainter &painter, bool withBackground)
{
    painter.save();
    applyMillimetreScale(painter);
    if (withBackground)
        paintBackground(page.background, page.backgroundRect, painter, page.backgroundRotation);
    for (const PreparedItem &item : page.items) {
        // Text goes straight to paintText with fontMayStay set, since the save() at the top of
        // this method restores the font at the end.
        if (item.kind == PreparedItem::Kind::Text)
            paintText(painter, item.rect, item.text, item.style, true);
        else
            paintItem(item, painter);
    }
    painter.restore();
}

void PagePainter::paintObject(const ReportObject &object, const QRectF &rectMm, QPainter &painter,
                              std::shared_ptr<const BarcodeSymbol> symbol)
{
    PreparedItem item;
    item.rect = rectMm;
    item.style = object.style;
    item.text = object.text; // expressions as written
    item.keepAspectRatio = object.keepAspectRatio;
    item.sourceId = object.id;
    switch (object.type) {
    case ObjectType::Text: item.kind = PreparedItem::Kind::Text; break;
    case ObjectType::Line: item.kind = PreparedItem::Kind::Line; break;
    case ObjectType::Rectangle: item.kind = PreparedItem::Kind::Rectangle; break;
    case ObjectType::Picture:
        item.kind = PreparedItem::Kind::Picture;
        // The picture's data is decoded again on every call.
        item.image = RasterImage::decode(object.imageData);
        break;
    case ObjectType::Barcode:
        // The content as the caller shows it: the designer passes sample data for fields.
        item.kind = PreparedItem::Kind::Barcode;
        // A symbol passed by the caller is used as it is; otherwise the object's own text is
        // encoded now.
        item.barcode = symbol ? std::move(symbol)
                              : std::make_shared<BarcodeSymbol>(encodeForDisplay(object));
        break;
    }
    paintItem(item, painter);
}

void PagePainter::paintDesignPage(const Page &page, QPainter &painter, bool withBandGuides,
                                  bool withBackground)
{
    painter.save();
    applyMillimetreScale(painter);
    // An empty background is neither decoded nor drawn.
    if (withBackground && !page.background.isEmpty()) {
        const QImage image = RasterImage::decode(page.background.imageData);
        paintBackground(image, page.background.placement, painter, page.background.rotation);
    }
    const QRectF printable = page.printableRect();
    if (withBandGuides) {
        QPen guide(QColor(160, 160, 160));
        guide.setStyle(Qt::DashLine);
        // Cosmetic pens stay one device pixel wide whatever the mm scale or zoom is.
        guide.setCosmetic(true);
        painter.setPen(guide);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(printable);
    }
    // Each band where the first printed page puts it, as the designer shows it.
    const QList<QRectF> bandRects = BandPlacement::firstPage(page);
    for (int i = 0; i < page.bands.size(); ++i) {
        const Band &band = page.bands[i];
        const QRectF bandRect = bandRects[i];
        if (withBandGuides) {
            QPen guide(QColor(120, 150, 200));
            guide.setCosmetic(true);
            guide.setStyle(Qt::DotLine);
            painter.setPen(guide);
            painter.drawLine(bandRect.bottomLeft(), bandRect.bottomRight());
            TextStyle label;
            label.font.pointSize = 7;
            label.font.color = QColor(120, 150, 200);
            label.hAlign = HAlign::Right;
            label.wordWrap = false;
            // The band's name is drawn right-aligned at 7 pt inside its rectangle, without
            // wrapping.
            paintTextBox(painter, bandRect, band.name, label);
        }
        for (const ReportObject &object : band.objects)
            paintObject(object, object.geometry.translated(bandRect.topLeft()), painter);
    }
    painter.restore();
}

} // namespace report

#include "designitems.h"

#include "barcodesample.h"

#include "banddescription.h"
#include "designdocument.h"
#include "designlayout.h"
#include "designscene.h"

#include "report/overflowcheck.h"
#include "report/pagepainter.h"
#include "report/rasterimage.h"
#include "report/textexpression.h"
#include "report/report.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace designer {

namespace {

constexpr double HandlePixels = 7.0;
const QColor SelectionColor(0, 120, 215);

QPen cosmeticPen(const QColor &color, Qt::PenStyle style = Qt::SolidLine, double width = 1.0)
{
    QPen pen(color, width, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

PageItem::PageItem(DesignScene *scene)
    : m_scene(scene)
{
    setZValue(0);
}

QRectF PageItem::boundingRect() const
{
    const report::Page *page = m_scene->page();
    if (!page)
        return {};
    return QRectF(QPointF(0, 0), page->size()).adjusted(0, 0, 2, 2); // room for the shadow
}

void PageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const report::Page *page = m_scene->page();
    if (!page)
        return;
    const QRectF sheet(QPointF(0, 0), page->size());
    painter->fillRect(sheet.translated(1.2, 1.2), QColor(0, 0, 0, 60));
    painter->fillRect(sheet, Qt::white);
    if (!page->background.isEmpty()) {
        // The scanned form under everything, to place the objects on its boxes.
        if (m_backgroundData != page->background.imageData) {
            m_backgroundData = page->background.imageData;
            m_background = report::RasterImage::decode(m_backgroundData);
        }
        painter->save();
        painter->setClipRect(sheet);
        // Scaled into its placement, then turned clockwise about the placement's centre.
        const QPointF centre = page->background.placement.center();
        painter->translate(centre);
        painter->rotate(page->background.rotation);
        painter->translate(-centre);
        report::PagePainter::paintBackground(m_background, page->background.placement, *painter);
        painter->restore();
    }
    painter->setPen(cosmeticPen(QColor(120, 120, 120)));
    painter->drawRect(sheet);
    painter->setPen(cosmeticPen(QColor(170, 170, 200), Qt::DashLine));
    painter->drawRect(page->printableRect());
    if (page->bands.isEmpty()) {
        // A blank page: objects live on bands, so say where to begin.
        QFont hint(QStringLiteral("Sans Serif"));
        hint.setPixelSize(5);
        painter->setFont(hint);
        painter->setPen(QColor(120, 120, 140));
        painter->drawText(page->printableRect().adjusted(10, 20, -10, 0),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                          QStringLiteral("页面上还没有区域。\n请用“插入 → 加入区域”先加入报表标题或"
                                         "明细数据区域，再在区域上放置文本和数据字段。"));
    }
}

void PageItem::sync()
{
    prepareGeometryChange();
    update();
}

BandItem::BandItem(DesignScene *scene, int bandId)
    : m_scene(scene)
    , m_bandId(bandId)
{
    setZValue(1);
}

QRectF BandItem::boundingRect() const
{
    // The label's grip handle keeps its size on screen and reaches past the strip.
    const double reach =
        std::max(0.5, DesignLayout::LabelGripPixels / 2 / m_scene->viewScale() + 0.1);
    return QRectF(m_label.left(), m_rect.top() - reach, m_rect.right() - m_label.left(),
                  m_rect.height() + 2 * reach);
}

void BandItem::sync()
{
    const QRectF rect = m_scene->bandSceneRect(m_bandId);
    const QRectF label = m_scene->bandLabelRect(m_bandId);
    if (rect != m_rect || label != m_label) {
        prepareGeometryChange();
        m_rect = rect;
        m_label = label;
    }
    // The current band over the others where strips overlap.
    setZValue(m_scene->currentBandId() == m_bandId ? 1.5 : 1.0);
    if (const report::Band *band = m_scene->document()->report().band(m_bandId))
        setToolTip(QStringLiteral("%1（%2）").arg(BandDescription::typeName(band->type), band->name));
    update();
}

void BandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const report::Band *band = m_scene->document()->report().band(m_bandId);
    if (!band)
        return;
    const QRectF strip = m_rect;
    const bool current = m_scene->currentBandId() == m_bandId;
    painter->fillRect(strip, current ? QColor(255, 248, 220, 140) : QColor(240, 244, 250, 110));

    if (m_scene->gridVisible() && strip.height() > 0) {
        // Minor lines only when they stay apart on screen; every 10 mm a stronger line.
        const double step = m_scene->gridStep();
        const double scale = m_scene->viewScale();
        const bool minor = step * scale >= 5.0;
        const QPen minorPen = cosmeticPen(QColor(225, 228, 236));
        const QPen majorPen = cosmeticPen(QColor(200, 205, 220));
        const double majorStep = step >= 10.0 ? step : 10.0;
        for (double x = 0.0; x <= strip.width() + 1e-9; x += minor ? step : majorStep) {
            const bool major = std::fmod(x + 1e-9, majorStep) < 1e-6;
            painter->setPen(major ? majorPen : minorPen);
            painter->drawLine(QPointF(strip.left() + x, strip.top()),
                              QPointF(strip.left() + x, strip.bottom()));
        }
        for (double y = 0.0; y <= strip.height() + 1e-9; y += minor ? step : majorStep) {
            const bool major = std::fmod(y + 1e-9, majorStep) < 1e-6;
            painter->setPen(major ? majorPen : minorPen);
            painter->drawLine(QPointF(strip.left(), strip.top() + y),
                              QPointF(strip.right(), strip.top() + y));
        }
    }

    // The edge that drags the band's height: the bottom, the top of a page footer.
    const bool footer = band->type == report::BandType::PageFooter;
    painter->setPen(cosmeticPen(QColor(90, 110, 160), Qt::DashLine));
    if (footer)
        painter->drawLine(QPointF(m_label.left(), strip.top()), strip.topRight());
    else
        painter->drawLine(strip.bottomLeft(), strip.bottomRight());

    // The label left of the paper, in its lane: name over type, clipped to the strip.
    const QRectF label = m_label;
    painter->fillRect(label, current ? QColor(250, 222, 150) : QColor(215, 225, 242));
    painter->setPen(cosmeticPen(QColor(90, 110, 160)));
    painter->drawRect(label);
    painter->save();
    painter->setClipRect(label);
    // Letters 3 mm tall: readable at 100 % and in scale with the paper.
    QFont labelFont(QStringLiteral("Sans Serif"));
    labelFont.setPixelSize(3);
    painter->setFont(labelFont);
    painter->setPen(QColor(30, 40, 70));
    // The operator reads the band's kind; the name the file knows it by is in the tooltip.
    const QString text = BandDescription::typeName(band->type) + QLatin1Char('\n')
        + QStringLiteral("%1 mm").arg(band->height, 0, 'f', 2);
    painter->drawText(label.adjusted(1.0, 0.5, -1.0, 0), Qt::AlignRight | Qt::AlignTop, text);
    painter->restore();

    // A handle on the label's height edge: it drags the edge even where fields cover it.
    const double half = DesignLayout::LabelGripPixels / 2 / m_scene->viewScale();
    const double gripY = footer ? strip.top() : strip.bottom();
    const QRectF grip(label.left() + label.width() * 0.3, gripY - half, label.width() * 0.4,
                      2 * half);
    painter->fillRect(grip, QColor(90, 110, 160));
    painter->setPen(cosmeticPen(QColor(235, 240, 250)));
    for (const double t : {-0.3, 0.3})
        painter->drawLine(QPointF(grip.left() + grip.width() * 0.2, gripY + t * half),
                          QPointF(grip.right() - grip.width() * 0.2, gripY + t * half));
}

ObjectItem::ObjectItem(DesignScene *scene, int objectId)
    : m_scene(scene)
    , m_objectId(objectId)
{
    setZValue(2);
    setFlag(QGraphicsItem::ItemIsSelectable);
}

QRectF ObjectItem::localRect() const
{
    return QRectF(QPointF(0, 0), m_geometry.size()).normalized();
}

QRectF ObjectItem::boundingRect() const
{
    const double margin = HandlePixels / m_scene->viewScale();
    return localRect().adjusted(-margin, -margin, margin, margin);
}

QPainterPath ObjectItem::shape() const
{
    // Thin lines and empty boxes stay easy to hit: a few pixels around them count.
    const double grip = 3.0 / m_scene->viewScale();
    QPainterPath path;
    path.addRect(localRect().adjusted(-grip, -grip, grip, grip));
    return path;
}

void ObjectItem::sync()
{
    const QRectF sceneRect = m_scene->objectSceneRect(m_objectId);
    prepareGeometryChange();
    m_geometry = sceneRect;
    setPos(sceneRect.topLeft());
    // The canvas shows fields short; the tooltip has the whole text.
    const report::ReportObject *object = m_scene->document()->report().object(m_objectId);
    QString tip = object && object->type == report::ObjectType::Text ? object->text : QString();
    if (object && object->type == report::ObjectType::Barcode) {
        const report::ReportObject shown = m_scene->displayedObject(*object);
        const QString problem = BarcodeSample::problem(shown, *m_code.symbol(shown));
        tip = problem.isEmpty() ? object->text : object->text + u'\n' + problem;
    }
    if (isOffPaper())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n"))
            + QStringLiteral("超出纸张边缘：打印时会被截掉，请移回纸上");
    setToolTip(tip);
    update();
}

bool ObjectItem::isOffPaper() const
{
    const report::Page *page = m_scene->page();
    return page && report::OverflowCheck::offPaper(m_geometry, page->size());
}

QList<QRectF> ObjectItem::handleRects(const QRectF &sceneRect, double size)
{
    const QRectF r = sceneRect.normalized();
    const double cx = r.center().x();
    const double cy = r.center().y();
    const QList<QPointF> centres = {r.topLeft(),     QPointF(cx, r.top()),    r.topRight(),
                                    QPointF(r.right(), cy), r.bottomRight(), QPointF(cx, r.bottom()),
                                    r.bottomLeft(),  QPointF(r.left(), cy)};
    QList<QRectF> rects;
    for (const QPointF &c : centres)
        rects.append(QRectF(c.x() - size / 2, c.y() - size / 2, size, size));
    return rects;
}

void ObjectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const report::ReportObject *object = m_scene->document()->report().object(m_objectId);
    if (!object)
        return;
    const QRectF rect(QPointF(0, 0), object->geometry.size());
    const report::ReportObject shown = m_scene->displayedObject(*object);
    painter->save();
    if (object->type == report::ObjectType::Text)
        painter->setClipRect(rect, Qt::IntersectClip); // neighbours stay readable
    const std::shared_ptr<const report::BarcodeSymbol> code =
        object->type == report::ObjectType::Barcode ? m_code.symbol(shown) : nullptr;
    report::PagePainter::paintObject(shown, rect, *painter, code);
    painter->restore();

    // Text that runs out of its box gets a red outline. Expressions as written say nothing
    // about the printed length, so only literal text and shown data are checked, as printed.
    const bool measurable = m_scene->fieldValues()
        || !report::TextExpression::parse(object->text).hasFields();
    // A barcode that would not print, and an object reaching past the paper's edge, are marked
    // like text that runs out of its box.
    const bool unprintableCode = object->type == report::ObjectType::Barcode
        && !BarcodeSample::problem(shown, *code).isEmpty();
    if (unprintableCode || isOffPaper()
        || (object->type == report::ObjectType::Text && measurable
            && report::OverflowCheck::overflows(shown.text, object->style, rect.size()))) {
        painter->setPen(cosmeticPen(QColor(220, 0, 0), Qt::SolidLine, 2.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(localRect());
        const double corner = qMin(2.5, qMin(rect.width(), rect.height()) / 2);
        QPolygonF flag;
        flag << rect.topRight() << rect.topRight() - QPointF(corner, 0)
             << rect.topRight() + QPointF(0, corner);
        painter->setBrush(QColor(220, 0, 0));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(flag);
    }

    if (object->type == report::ObjectType::Text && object->style.frame.sides == 0) {
        painter->setPen(cosmeticPen(QColor(160, 170, 190), Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(localRect());
    }
    if (!isSelected())
        return;
    painter->setPen(cosmeticPen(SelectionColor, Qt::SolidLine, 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(localRect());
    if (m_scene->selectedObjectIds().size() == 1) {
        const double size = HandlePixels / m_scene->viewScale();
        painter->setBrush(SelectionColor);
        painter->setPen(cosmeticPen(Qt::white));
        for (const QRectF &handle : handleRects(localRect(), size))
            painter->drawRect(handle);
    }
}

} // namespace designer

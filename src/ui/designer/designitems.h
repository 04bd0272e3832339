#pragma once

#include "barcodesample.h"

#include <QByteArray>
#include <QGraphicsItem>
#include <QImage>

namespace designer {

class DesignScene;

// Graphics items of the design view. They keep only the id of what they show and read everything
// else from the document when they paint, so the model stays the one place of truth.
enum ItemType { PageItemType = QGraphicsItem::UserType + 1, BandItemType, ObjectItemType };

// The sheet of paper with its margins.
class PageItem : public QGraphicsItem
{
public:
    explicit PageItem(DesignScene *scene);

    int type() const override { return PageItemType; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;
    void sync();

private:
    DesignScene *m_scene;
    // The scanned paper form, decoded once rather than on every paint.
    QByteArray m_backgroundData;
    QImage m_background;
};

// A band: a tinted strip over the printable width with its grid, a bottom edge to drag and a
// label left of the paper with its name and type.
class BandItem : public QGraphicsItem
{
public:
    BandItem(DesignScene *scene, int bandId);

    static constexpr double LabelWidth = 30.0; // mm, one lane of labels left of the paper

    int type() const override { return BandItemType; }
    int bandId() const { return m_bandId; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;
    void sync();

private:
    DesignScene *m_scene;
    int m_bandId;
    QRectF m_rect;  // the strip in scene mm, kept only to announce geometry changes
    QRectF m_label; // its label left of the paper
};

// An object drawn by the report's page painter, plus design aids: the outline of a frameless
// text and, when selected, the selection frame and its eight handles.
class ObjectItem : public QGraphicsItem
{
public:
    ObjectItem(DesignScene *scene, int objectId);

    int type() const override { return ObjectItemType; }
    int objectId() const { return m_objectId; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;
    void sync();

    // The eight handles in scene coordinates: top-left, top, top-right, right, bottom-right,
    // bottom, bottom-left, left.
    static QList<QRectF> handleRects(const QRectF &sceneRect, double handleSize);

    // Whether the object reaches past the paper's edge, where printing cuts it.
    bool isOffPaper() const;

private:
    QRectF localRect() const;

    DesignScene *m_scene;
    int m_objectId;
    QRectF m_geometry;
    BarcodeSample::Encoded m_code; // a barcode object's code as last drawn
};

} // namespace designer

#pragma once

#include <QGraphicsView>

namespace designer {

class DesignScene;
class Ruler;

// The view on the design page: true scale at 100 % (the screen's logical DPI turns mm into
// pixels), zoom, rulers in mm on the top and left edges, and the keyboard edits of the selection.
class DesignView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit DesignView(DesignScene *scene, QWidget *parent = nullptr);

    DesignScene *designScene() const { return m_scene; }

    // 1.0 is true size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void zoomToFitPage();
    void actualSize() { setZoom(1.0); }
    // Scrolls to the top left, where the band labels and the paper's corner are.
    void showPageStart();
    // Screen pixels per mm at the current zoom.
    double pixelsPerMm() const;

    Ruler *horizontalRuler() const { return m_topRuler; }
    Ruler *verticalRuler() const { return m_leftRuler; }

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRulers();

    DesignScene *m_scene;
    Ruler *m_topRuler;
    Ruler *m_leftRuler;
    QWidget *m_corner;
    double m_zoom = 1.0;
};

} // namespace designer

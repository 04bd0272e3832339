#pragma once

#include <QWidget>

namespace designer {

// A ruler in millimetres along one edge of the design view. The view tells it where the paper's
// 0 mm lies on screen and how many pixels a millimetre takes, after every scroll and zoom.
class Ruler : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Thickness = 22;

    explicit Ruler(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setMapping(double originPixels, double pixelsPerMm);
    // The mouse position in mm, marked on the ruler; NaN hides the mark.
    void setMarker(double mm);

    double originPixels() const { return m_origin; }
    double pixelsPerMm() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    double m_origin = 0.0;
    double m_scale = 1.0;
    double m_marker;
};

} // namespace designer

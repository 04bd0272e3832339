// designer: dragging a band's edge to change its height.
#pragma once

#include "designgesture.h"

namespace designer {

// Changes the height of the band whose edge was pressed: the bottom edge, or a page footer's
// top edge (it stands on the bottom margin and grows upwards). The dragged edge sits on one of
// the form's rules when near one, else the height on the grid.
class BandEdgeGesture : public DesignGesture
{
public:
    BandEdgeGesture(DesignScene &scene, const QPointF &pressPos, int bandId);

    void move(const QPointF &pos) override;

private:
    // The height that puts the dragged edge of the band at bandIndex where height would;
    // shows the rule it sits on.
    double snapped(int bandIndex, double height) const;

    const int m_bandId;
    const int m_dragId;
    const double m_startHeight; // mm
};

} // namespace designer

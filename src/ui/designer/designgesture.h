// designer: one mouse gesture on the design page, from the press to the release.
#pragma once

#include <QPointF>
#include <Qt>

class QPainter;

namespace designer {

class DesignScene;

// Screen pixels within which a press and its release are one click, not a drag.
constexpr double ClickPixels = 3.0;

// A drag on the page that edits the document. The scene starts the gesture its press means
// (moving the selection, a resize handle, a band's edge, drawing a new object) and forwards the
// moves and the release to it, as Tiled's map scene forwards them to the tool in use. The edits
// of one gesture merge into one undo step; the scene takes them back when Esc cancels it.
class DesignGesture
{
public:
    DesignGesture(DesignScene &scene, const QPointF &pressPos);
    virtual ~DesignGesture() = default;
    DesignGesture(const DesignGesture &) = delete;
    DesignGesture &operator=(const DesignGesture &) = delete;

    // The pointer at pos (scene mm) with the button held.
    virtual void move(const QPointF &pos) = 0;
    // The button let go at pos; moved is false for a click that never moved.
    virtual void release(const QPointF &pos, bool moved, Qt::KeyboardModifiers modifiers);
    // Whether the gesture edits that object: when the object goes, the gesture ends with it.
    virtual bool involves(int objectId) const;
    // Drawn over the page while the gesture is under way.
    virtual void paint(QPainter &painter) const;
    // Undoes every edit made since the press (Esc, or a move that ends in one step of its own).
    void takeBack();

protected:
    DesignScene &m_scene;
    const QPointF m_pressPos; // scene mm

private:
    const int m_undoIndexAtPress;
};

} // namespace designer

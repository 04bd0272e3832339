#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

// The window's proportional resizer: records the layout once the window is
// loaded and, on every size change except minimising, scales each control's bounds and the fonts
// in proportion to the client area. Every pass starts from the recorded values, so nothing drifts.
class Resizer : public QObject
{
    Q_OBJECT

public:
    // The client size and resolution the window was laid out for.
    static constexpr int DesignWidth = 669;
    static constexpr int DesignHeight = 547;
    static constexpr int DesignDpi = 96;

    // Watches the form's size changes; nothing is scaled before record().
    explicit Resizer(QWidget *form);

    // Records the bounds of the form's controls (its direct children and the children of its
    // group boxes), the form's font and the fonts the controls set for themselves.
    void record();
    bool isRecorded() const { return m_recorded; }

    // One scaling pass for the given client size, from the recorded values.
    void scaleTo(const QSize &clientSize);

    // The screen resolution the rule divides by: the form's logical dots per inch.
    int screenDpi() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Control
    {
        QPointer<QWidget> widget;
        QRect bounds;
    };
    struct OwnFont
    {
        QPointer<QWidget> widget;
        QFont font;
        int points; // whole points, as the scaling rule counts them
    };

    int wholePoints(const QFont &font) const;

    QWidget *m_form;
    QVector<Control> m_controls;
    QVector<OwnFont> m_fonts;
    QFont m_formFont;
    int m_formPoints = 8;
    bool m_recorded = false;
};

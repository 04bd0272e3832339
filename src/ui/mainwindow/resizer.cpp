#include "resizer.h"

#include <QEvent>
#include <QGroupBox>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Recorded value x factor, halves rounded up, at least one pixel. A recorded 0 (a control aligned
// to the form's edge) stays 0.
int scaled(int recorded, double factor)
{
    if (recorded == 0)
        return 0;
    return std::max(1, int(std::floor(recorded * factor + 0.5)));
}

} // namespace

Resizer::Resizer(QWidget *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("resizer"));
    form->installEventFilter(this);
}

int Resizer::screenDpi() const
{
    const int dpi = m_form->logicalDpiX();
    return dpi > 0 ? dpi : DesignDpi;
}

int Resizer::wholePoints(const QFont &font) const
{
    if (font.pointSizeF() > 0)
        return std::max(1, int(std::lround(font.pointSizeF())));
    return std::max(1, int(std::lround(font.pixelSize() * 72.0 / screenDpi())));
}

void Resizer::record()
{
    m_controls.clear();
    m_fonts.clear();
    const auto children = m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        m_controls.append({child, child->geometry()});
        // A group box places its controls itself, like the form: they scale with the form.
        if (qobject_cast<QGroupBox *>(child)) {
            const auto inner = child->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *control : inner) {
                if (!control->isWindow())
                    m_controls.append({control, control->geometry()});
            }
        }
    }
    // Controls with a font of their own (the labels, the grid) scale it on their own; the others
    // inherit the form's font and follow it. A control's inner parts are its own business.
    for (const Control &control : std::as_const(m_controls)) {
        if (control.widget->testAttribute(Qt::WA_SetFont))
            m_fonts.append({control.widget, control.widget->font(),
                            wholePoints(control.widget->font())});
    }
    m_formFont = m_form->font();
    m_formPoints = wholePoints(m_formFont);
    m_recorded = true;
}

void Resizer::scaleTo(const QSize &clientSize)
{
    if (!m_recorded)
        return;
    const double dpiFactor = double(DesignDpi) / screenDpi();
    const double fx = clientSize.width() / double(DesignWidth) * dpiFactor;
    const double fy = clientSize.height() / double(DesignHeight) * dpiFactor;
    const double ff = std::min(fx, fy);

    const bool updates = m_form->updatesEnabled();
    m_form->setUpdatesEnabled(false);

    for (const Control &control : std::as_const(m_controls)) {
        if (!control.widget)
            continue;
        const QRect &r = control.bounds;
        control.widget->setGeometry(scaled(r.x(), fx), scaled(r.y(), fy), scaled(r.width(), fx),
                                    scaled(r.height(), fy));
    }

    // The form's font is rounded to the nearest point; a font of a control's own is truncated.
    // At the recorded size the recorded font comes back exactly (pixel heights included).
    const int formPoints = std::max(1, int(std::floor(m_formPoints * ff + 0.5)));
    QFont formFont = m_formFont;
    if (formPoints != m_formPoints)
        formFont.setPointSize(formPoints);
    m_form->setFont(formFont);
    for (const OwnFont &own : std::as_const(m_fonts)) {
        if (!own.widget)
            continue;
        // A small allowance keeps 12 x 2.0 at 24 when the factor carries rounding noise.
        const int points = std::max(1, int(std::floor(own.points * ff + 1e-9)));
        QFont font = own.font;
        if (points != own.points)
            font.setPointSize(points);
        own.widget->setFont(font);
    }

    m_form->setUpdatesEnabled(updates);
}

bool Resizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::Resize && !m_form->isMinimized())
        scaleTo(static_cast<QResizeEvent *>(event)->size());
    return QObject::eventFilter(watched, event);
}

/*
 * Shows a progress bar and a cancel button side by side, hidden until setActive(true). While
 * active it filters every event of the whole application: keys and pointer input are swallowed
 * unless they are aimed at the cancel button, and Esc clicks the button. setProgress only updates
 * the bar's range, value and label text, so the caller decides how often it runs.
 * setActive(false), also called from the destructor, removes the filter again.
 */
#include "ui/preview/preparationprogress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

PreparationProgress::PreparationProgress(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("prepareProgress"));
    m_bar->setObjectName(QStringLiteral("prepareProgressBar"));
    m_bar->setMinimumWidth(220);
    m_cancel->setObjectName(QStringLiteral("cancelPrepareButton"));
    m_cancel->setToolTip(QStringLiteral("停止准备，显示已经排好的页"));
    // In a dialog an auto-default button becomes the default once it has focus, so Enter could
    // press it; this keeps Enter away from the cancel.
    m_cancel->setAutoDefault(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &PreparationProgress::cancelRequested);
    // Stays hidden until setActive(true), so a short run never shows it.
    hide();
}

PreparationProgress::~PreparationProgress()
{
    // Leaving the application-wide filter installed would keep calling a destroyed object.
    setActive(false);
}

void PreparationProgress::setProgress(int rowsDone, int rowCount, int pagesDone)
{
    // A row count of 0 would give the range 0..0, which QProgressBar shows as a busy bar; qMax
    // keeps it at 0..1. With 0 rows the value is bound to 0 and the label still reads 0 / 0.
    m_bar->setRange(0, qMax(1, rowCount));
    m_bar->setValue(qBound(0, rowsDone, qMax(1, rowCount)));
    m_bar->setFormat(QStringLiteral("%1 / %2 行，%3 页").arg(rowsDone).arg(rowCount).arg(pagesDone));
}

void PreparationProgress::setActive(bool active)
{
    // Installing the filter twice would need two removals, so repeated calls with the same state
    // do nothing.
    if (active == m_active)
        return;
    m_active = active;
    setVisible(active);
    if (active) {
        qApp->installEventFilter(this);
        // The window's cancel handler disables the button after a click; a new run starts with it
        // usable again.
        m_cancel->setEnabled(true);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool PreparationProgress::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_cancel->isEnabled())
            m_cancel->click();
        // Every key press is eaten, Esc included, once it has been turned into a click.
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        // A click reaches its widget through the window first: stop it at the widget, so the
        // button still gets its own.
        return watched->isWidgetType() && watched != m_cancel;
    default:
        return false;
    }
}

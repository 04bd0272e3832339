/*
 * Builds the find bar's row of widgets and turns the operator's actions into signals; the bar does
 * no searching itself. The owner reads text() and matchCase() when findNext or findPrevious fires,
 * and reports the outcome back through setStatus(). Editing the text or toggling match case emits
 * criteriaChanged, so a search can start over. Closing, by the button or by Esc, hides the bar
 * before emitting closed.
 */
#include "ui/preview/findbar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

FindBar::FindBar(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_matchCase(new QCheckBox(QStringLiteral("区分大小写"), this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    m_edit->setObjectName(QStringLiteral("findEdit"));
    m_edit->setPlaceholderText(QStringLiteral("输入要查找的文字"));
    m_edit->setClearButtonEnabled(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(new QLabel(QStringLiteral("查找："), this));
    layout->addWidget(m_edit, 1);

    // Each button is added to the layout as it is made, so the order of the calls below fixes the
    // row: label, edit, previous, next, match case, status, stretch, close.
    auto button = [this, layout](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    QToolButton *previous = button("findPrevious", QStringLiteral("上一个"),
                                   QStringLiteral("查找上一个 (Shift+F3)"));
    QToolButton *next = button("findNext", QStringLiteral("下一个"),
                               QStringLiteral("查找下一个 (F3, Enter)"));
    layout->addWidget(m_matchCase);
    layout->addWidget(m_status);
    layout->addStretch();
    // The close button has no text, only the standard close icon set below, so its tooltip is its
    // only label.
    QToolButton *close = button("findClose", QString(), QStringLiteral("关闭查找 (Esc)"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));

    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    // Enter in the edit searches forward, the same as the next button and F3.
    connect(m_edit, &QLineEdit::returnPressed, this, &FindBar::findNext);
    connect(m_edit, &QLineEdit::textChanged, this, &FindBar::criteriaChanged);
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::criteriaChanged);
    // Hides before emitting, the same order as the Esc path in keyPressEvent.
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        Q_EMIT closed();
    });
}

QString FindBar::text() const
{
    return m_edit->text();
}

bool FindBar::matchCase() const
{
    return m_matchCase->isChecked();
}

void FindBar::setStatus(const QString &status)
{
    m_status->setText(status);
}

void FindBar::activate()
{
    show();
    m_edit->setFocus();
    // Selecting everything lets a new search term replace the old one as soon as the operator
    // types.
    m_edit->selectAll();
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the bar, not the preview behind it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        Q_EMIT closed();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        // Shift+F3 searches backward and plain F3 forward, matching the button tooltips.
        if (event->modifiers() & Qt::ShiftModifier)
            Q_EMIT findPrevious();
        else
            Q_EMIT findNext();
        event->accept();
        return;
    }
    // Other keys go to the base class, which ignores them so they reach the parent widget.
    QWidget::keyPressEvent(event);
}

#include "itemgriddelegate.h"

#include "ui/itemgrid/itemgridview.h"

#include "core/itemgrid.h"

#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

namespace {
// Where an editor belongs and what its cell held when the edit began.
constexpr const char *ColumnProperty = "piaojuColumn";
constexpr const char *RowProperty = "piaojuRow";
constexpr const char *OriginalProperty = "piaojuOriginalText";
} // namespace

ItemGridDelegate::ItemGridDelegate(ItemGridView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QWidget *ItemGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(option);
    const int column = index.column();
    const int row = index.row();
    // Every cell edits as plain single-line text.
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A cell holds any length of text; the line edit's default limit of 32767 characters would
    // cut a longer cell when it is edited, and the cut text be stored back.
    editor->setMaxLength(std::numeric_limits<int>::max());
    editor->setProperty(ColumnProperty, column);
    editor->setProperty(RowProperty, row);
    editor->setProperty(OriginalProperty, m_view->grid()->cell(column, row));
    ItemGridView *view = m_view;
    connect(editor, &QLineEdit::textEdited, view, [view, column, row](const QString &text) {
        view->grid()->setCell(column, row, text);
        view->cellEdited(column);
    });
    Q_EMIT view->editorCreated(editor, column, row);
    return editor;
}

void ItemGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Called again whenever the cell changes, also by the editor's own typing: setting the same
    // text would throw the caret to the end.
    auto *lineEdit = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (lineEdit->text() != text)
        lineEdit->setText(text);
}

void ItemGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    Q_UNUSED(model);
    m_view->grid()->setCell(index.column(), index.row(), static_cast<QLineEdit *>(editor)->text());
}

void ItemGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = m_view->displayText(index.column(), index.row());
    // An amount the total cannot count is marked, so the operator sees it before the print
    // refuses it. While the cell is edited the editor covers the mark.
    if (m_view->isBadAmount(index.column(), index.row())) {
        option->backgroundBrush = QColor(255, 214, 214);
        option->palette.setColor(QPalette::Text, QColor(176, 0, 0));
        option->palette.setColor(QPalette::HighlightedText, QColor(176, 0, 0));
        option->palette.setColor(QPalette::Highlight, QColor(255, 180, 180));
    }
}

bool ItemGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);

    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // These keys belong to the editor, never to a window shortcut.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const bool shift = keyEvent->modifiers() & Qt::ShiftModifier;
        switch (keyEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT enterPressed();
            return true;
        case Qt::Key_Escape: {
            const int column = editor->property(ColumnProperty).toInt();
            const int row = editor->property(RowProperty).toInt();
            const QString original = editor->property(OriginalProperty).toString();
            if (editor->text() != original) {
                editor->setText(original);
                m_view->grid()->setCell(column, row, original);
                m_view->cellEdited(column);
            }
            Q_EMIT closeEditor(editor, NoHint);
            return true;
        }
        case Qt::Key_Tab:
            Q_EMIT leaveRequested(!shift);
            return true;
        case Qt::Key_Backtab:
            Q_EMIT leaveRequested(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            Q_EMIT moveKeyPressed(keyEvent->key());
            return true;
        default:
            return false; // Left, Right, Home, End and the rest stay with the line edit
        }
    }
    case QEvent::FocusOut: {
        // Another window (the error box, a menu) only borrows the focus: the edit goes on.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // The focus went elsewhere in the window: the edit ends, the text is stored already.
        Q_EMIT closeEditor(editor, NoHint);
        return false;
    }
    default:
        return false;
    }
}

/*
 * One of three table views over the same grid model. The Items part selects, edits and moves its
 * current cell, while the caption and footer parts take no focus, selection or edits. Each route
 * that moves the current cell, whether Enter, editor keys, cursor keys or clicks, asks the
 * selection model's approveMove first and stays put on refusal. Column lines can be dragged in
 * every part, and row lines in the Items part; the view emits the new size instead of resizing
 * itself.
 */
#include "itemgridtable.h"

#include "itemgridselectionmodel.h"

#include "core/itemgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// How close to a grid line the pointer must be to grab it.
constexpr int LineGrip = 3;
// Narrowest a column or row can be dragged.
constexpr int MinimumDragSize = 10;
} // namespace

ItemGridTable::ItemGridTable(Part part, QWidget *parent)
    : QTableView(parent)
    , m_part(part)
{
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum of 1 lets a section be set as narrow as 1 px; dragging keeps its own 10 px floor.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // The grid's own scroll bars stand outside the three parts and drive them all.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // Only the Items part scrolls itself while a selection is dragged to its edge.
    setAutoScroll(part == Part::Items);
    viewport()->setMouseTracking(true);

    if (part == Part::Items) {
        setSelectionMode(ContiguousSelection);
        setSelectionBehavior(SelectItems);
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        // The fixed rows are shown in the button face colour, never selected, edited or focused.
        QPalette fixedPalette = palette();
        fixedPalette.setColor(QPalette::Base, fixedPalette.color(QPalette::Button));
        setPalette(fixedPalette);
        setSelectionMode(NoSelection);
        setEditTriggers(NoEditTriggers);
        setFocusPolicy(Qt::NoFocus);
    }
}

void ItemGridTable::setItemSelectionModel(ItemGridSelectionModel *selection)
{
    // advance calls approveMove without a null check, so this must be set before Enter can reach
    // it.
    m_selection = selection;
    setSelectionModel(selection);
}

void ItemGridTable::closeOpenEditor()
{
    if (!isEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The text is committed before the editor closes, so leaving the grid keeps what was
        // typed.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ItemGridTable::advance()
{
    const QModelIndex from = currentIndex();
    if (!from.isValid())
        return;
    // Example: Enter in the last column of the last item row wraps to column 0 of the first item
    // row. In the last column of any other item row, it goes to the next row.
    int column = from.column() + 1;
    int row = from.row();
    if (column >= ItemGrid::ColumnCount) {
        column = 0;
        row = row >= ItemGrid::LastItemRow ? ItemGrid::FirstItemRow : row + 1;
    }
    const QModelIndex to = model()->index(row, column);
    // The approval made here lets the following setCurrentIndex through without running the check
    // a second time.
    if (!m_selection->approveMove(to))
        return; // the line rule failed: the cell and its edit stay
    selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect);
    // The editor opens at once in the new cell, so typing goes on from cell to cell.
    edit(to);
}

void ItemGridTable::moveFromEditor(int key)
{
    // Any key other than these four returns before anything moves.
    CursorAction action = MoveDown;
    switch (key) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    default: return;
    }
    // moveCursor runs the check. A refused move returns the current cell, and the comparison below
    // then ignores it.
    const QModelIndex to = moveCursor(action, Qt::NoModifier);
    if (to.isValid() && to != currentIndex())
        selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect);
}

void ItemGridTable::leave(bool forward)
{
    closeOpenEditor();
    focusNextPrevChild(forward);
}

QModelIndex ItemGridTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The caption and footer parts never move their current cell.
    if (m_part != Part::Items)
        return currentIndex();
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    const QModelIndex from = currentIndex();
    // The line rule runs here, before the view moves; a failure keeps the cell.
    if (to.isValid() && to != from && m_selection && !m_selection->approveMove(to))
        return from;
    return to;
}

bool ItemGridTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Cells outside the item rows never open an editor, and neither do the non-Items parts.
    if (m_part != Part::Items || !index.isValid() || !ItemGrid::isItemRow(index.row()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void ItemGridTable::keyPressEvent(QKeyEvent *event)
{
    // Enter with Ctrl or Alt goes to the base view; Enter with Shift is still handled here.
    if (m_part == Part::Items && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Enter while editing moves on to the next cell; otherwise it opens the editor in the
        // current cell.
        if (isEditing())
            advance();
        else
            edit(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

int ItemGridTable::columnLineAt(int x) const
{
    // The line of a column is its last pixel.
    for (int column = model() ? model()->columnCount() - 1 : -1; column >= 0; --column) {
        if (isColumnHidden(column))
            continue;
        const int line = columnViewportPosition(column) + columnWidth(column) - 1;
        if (std::abs(x - line) <= LineGrip)
            return column;
    }
    return -1;
}

int ItemGridTable::rowLineAt(int y) const
{
    if (m_part != Part::Items || !model())
        return -1;
    // Only item rows can be resized, so the caption and footer parts have no row lines.
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        const int line = rowViewportPosition(row) + rowHeight(row) - 1;
        if (std::abs(y - line) <= LineGrip)
            return row;
    }
    return -1;
}

void ItemGridTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        // Where a column line and a row line cross, the column line takes precedence.
        if (const int column = columnLineAt(pos.x()); column >= 0) {
            m_drag = Drag::Column;
            m_dragSection = column;
            m_dragStart = pos.x();
            m_dragStartSize = columnWidth(column);
        } else if (const int row = rowLineAt(pos.y()); row >= 0) {
            m_drag = Drag::Row;
            m_dragSection = row;
            m_dragStart = pos.y();
            m_dragStartSize = rowHeight(row);
        }
        if (m_drag != Drag::None) {
            event->accept();
            return;
        }
    }
    if (m_part != Part::Items) {
        event->accept(); // a click on the caption or footer selects nothing and moves nothing
        return;
    }
    // A click on another cell is checked before the base view moves the current index, so a
    // refused click neither selects nor moves anything.
    const QModelIndex target = indexAt(event->position().toPoint());
    if (target.isValid() && target != currentIndex() && m_selection
        && !m_selection->approveMove(target)) {
        event->accept(); // the line rule failed: the cell stays
        return;
    }
    QTableView::mousePressEvent(event);
}

void ItemGridTable::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag != Drag::None) {
        // The size is taken from the size at press plus the total pointer offset, floored at 10
        // px. For example, a 60 px column dragged 70 px left gives 10.
        const int delta = (m_drag == Drag::Column ? pos.x() : pos.y()) - m_dragStart;
        const int size = std::max(MinimumDragSize, m_dragStartSize + delta);
        if (m_drag == Drag::Column)
            Q_EMIT columnDragged(m_dragSection, size);
        else
            Q_EMIT rowDragged(m_dragSection, size);
        event->accept();
        return;
    }
    // The cursor shape changes only while no button is held, so it stays fixed during a selection
    // drag.
    if (event->buttons() == Qt::NoButton) {
        if (columnLineAt(pos.x()) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (rowLineAt(pos.y()) >= 0)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
    }
    // Non-Items parts skip the base handling, so nothing there follows the mouse.
    if (m_part == Part::Items)
        QTableView::mouseMoveEvent(event);
}

void ItemGridTable::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag != Drag::None) {
        m_drag = Drag::None;
        event->accept();
        return;
    }
    if (m_part == Part::Items)
        QTableView::mouseReleaseEvent(event);
}

void ItemGridTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a grid line does not open the editor, and on the other parts a
    // double-click does nothing.
    if (m_part == Part::Items && columnLineAt(event->position().toPoint().x()) < 0
        && rowLineAt(event->position().toPoint().y()) < 0) {
        QTableView::mouseDoubleClickEvent(event);
    }
}

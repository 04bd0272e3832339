#pragma once

#include <QTableView>

class ItemGridSelectionModel;

// One part of the item grid on screen: the scrolling item rows, or the fixed strip that shows
// the caption row or the footer row. In every part the operator resizes columns by dragging the
// grid lines; only the item rows take the focus, move the current cell and edit.
class ItemGridTable : public QTableView
{
    Q_OBJECT

public:
    enum class Part { Caption, Items, Footer };

    explicit ItemGridTable(Part part, QWidget *parent = nullptr);

    Part part() const { return m_part; }

    // Items part: the selection model that runs the line rule before the current cell moves.
    void setItemSelectionModel(ItemGridSelectionModel *selection);

    using QTableView::edit;

    bool isEditing() const { return state() == EditingState; }
    // Ends an open edit; the text is in the model already.
    void closeOpenEditor();

    // Enter: the next cell to the right, from the last column to the first of the next row,
    // from the last item row back to the first; the editor reopens there.
    void advance();
    // A cursor key pressed in the editor (up, down, page up, page down).
    void moveFromEditor(int key);
    // Tab and Shift+Tab: the focus leaves the grid, the edit ends, the current cell stays.
    void leave(bool forward);

Q_SIGNALS:
    void columnDragged(int column, int width);
    void rowDragged(int row, int height);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int columnLineAt(int x) const;
    int rowLineAt(int y) const;

    Part m_part;
    ItemGridSelectionModel *m_selection = nullptr;

    // A grid line being dragged.
    enum class Drag { None, Column, Row } m_drag = Drag::None;
    int m_dragSection = -1;
    int m_dragStart = 0;
    int m_dragStartSize = 0;
};

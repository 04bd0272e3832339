#pragma once

#include <QStyledItemDelegate>

class ItemGridView;

// Draws the grid's cells in their display format and edits an item cell in a plain line edit
// that stores every change in the model at once; Escape puts back the text the edit began with.
class ItemGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ItemGridDelegate(ItemGridView *view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

Q_SIGNALS:
    // Keys the editor hands to the grid.
    void enterPressed();
    void moveKeyPressed(int key); // up, down, page up, page down
    void leaveRequested(bool forward);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    ItemGridView *m_view;
};

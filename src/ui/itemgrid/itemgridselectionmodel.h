#pragma once

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <functional>

// Selection of the grid's item rows that asks before the current cell moves to another item
// cell, whoever moves it (keys, clicks, drag selection), and keeps it where it is when refused.
class ItemGridSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    using QItemSelectionModel::QItemSelectionModel;

    // Asked with the current cell and the cell it is about to move to; false keeps the cell.
    using MoveCheck = std::function<bool(const QModelIndex &from, const QModelIndex &to)>;
    void setMoveCheck(MoveCheck check) { m_check = std::move(check); }

    // Runs the check for a move to `to` ahead of the move itself, so that the move that follows
    // does not run it a second time. A move into the caption or footer row is always refused.
    bool approveMove(const QModelIndex &to);

    // Puts the current cell somewhere without asking (programmatic placement, after a reset).
    void place(const QModelIndex &to);

    void setCurrentIndex(const QModelIndex &index,
                         QItemSelectionModel::SelectionFlags command) override;

private:
    MoveCheck m_check;
    QPersistentModelIndex m_approved;
    bool m_placing = false;
};

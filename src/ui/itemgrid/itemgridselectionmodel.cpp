/*
 * Routes moves of the current item cell through the move check. approveMove runs the check ahead
 * of time and records the approved target. setCurrentIndex lets that one target pass without
 * asking again, and place skips the check entirely.
 */
#include "itemgridselectionmodel.h"

#include "core/itemgrid.h"

bool ItemGridSelectionModel::approveMove(const QModelIndex &to)
{
    // Any earlier approval is dropped first, so a refused move leaves none behind.
    m_approved = QPersistentModelIndex();
    if (!to.isValid() || !ItemGrid::isItemRow(to.row()))
        return false;
    const QModelIndex from = currentIndex();
    if (from.isValid() && from != to && ItemGrid::isItemRow(from.row()) && m_check
        && !m_check(from, to)) {
        return false;
    }
    m_approved = to;
    return true;
}

void ItemGridSelectionModel::place(const QModelIndex &to)
{
    m_placing = true;
    setCurrentIndex(to, QItemSelectionModel::ClearAndSelect);
    m_placing = false;
}

void ItemGridSelectionModel::setCurrentIndex(const QModelIndex &index,
                                             QItemSelectionModel::SelectionFlags command)
{
    // A move passes unchecked when placing, when unchanged, when already approved or when the
    // index is invalid.
    if (!m_placing && index.isValid() && index != currentIndex() && index != QModelIndex(m_approved)
        && !approveMove(index)) {
        return;
    }
    // An approval serves a single move.
    m_approved = QPersistentModelIndex();
    QItemSelectionModel::setCurrentIndex(index, command);
}

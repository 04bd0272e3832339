/*
 * Lists journal records a page at a time in a table model. setFilter replaces all rows with the
 * first page, and fetchMore, which the view calls while scrolling, appends the next page for as
 * long as the last one came back full. In the journal's own order the next page continues after
 * the last record held; under a column sort the journal sorts and the next page starts at the
 * count already held. sort reloads from the first page and, on an Error, keeps the old order and
 * reports through listFailed. Void records stay in the list, grey, with their void time and reason
 * in the tooltip.
 */
#include "journallistmodel.h"

#include <algorithm>

#include <QLocale>

#include <QColor>

#include "core/error.h"
#include "core/receiptfields.h"
#include "journal/journaldatabase.h"

JournalListModel::JournalListModel(JournalDatabase &journal, QObject *parent)
    : QAbstractTableModel(parent)
    , m_journal(journal)
{
}

void JournalListModel::setFilter(const JournalFilter &filter)
{
    // The search runs before the reset begins, so if it throws, the model keeps its old rows and
    // filter.
    QList<JournalRecord> first = m_order.isJournalOrder()
        ? m_journal.search(filter, PageSize)
        : m_journal.searchSorted(filter, m_order, PageSize, 0);
    beginResetModel();
    m_filter = filter;
    // A full page means more may follow; a short one ends the list. When the last page is exactly
    // full, one more fetch comes back empty and ends it.
    m_more = first.size() == PageSize;
    m_records = std::move(first);
    endResetModel();
}

int JournalListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int JournalListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    using namespace ReceiptFields;
    // Captions in column order, indexed by section.
    const QString captions[] = {u"开票日期"_qs,   name(Number),  name(Customer), name(Item),
                                name(Total), u"打印时间"_qs, u"重印"_qs,     u"状态"_qs};
    return section >= 0 && section < ColumnCount ? captions[section] : QVariant();
}

QVariant JournalListModel::data(const QModelIndex &index, int role) const
{
    // A stale index past the loaded rows yields nothing.
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const JournalRecord &record = m_records[index.row()];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == TotalColumn || index.column() == ReprintColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The printed column's tooltip is checked first, so on a void record it still shows host and
    // user, not the void details.
    if (role == Qt::ToolTipRole && index.column() == PrintedColumn)
        return u"%1 / %2"_qs.arg(record.host, record.user);
    if (role == Qt::ToolTipRole && record.isVoid()) {
        return u"%1作废：%2"_qs.arg(record.voidedAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm "_qs),
                                  record.voidReason);
    }
    // A void receipt stays listed, greyed, out of the sum.
    if (role == Qt::ForegroundRole && record.isVoid())
        return QColor(Qt::gray);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        return record.header.invoiceDate.toString(u"yyyy-MM-dd"_qs);
    case NumberColumn:
        return record.header.number;
    case CustomerColumn:
        return record.header.customer;
    case ItemsColumn: {
        QStringList items;
        for (const JournalLine &line : record.lines)
            items << line.item;
        return items.join(u"、"_qs);
    }
    case TotalColumn: {
        // Amounts with two decimals, as the receipt prints them; a total that is no number as kept.
        bool ok = false;
        // Parsed in the C locale after trimming: "12.5" shows as "12.50".
        const double value = QLocale::c().toDouble(record.total.trimmed(), &ok);
        return ok ? QLocale::c().toString(value, 'f', 2) : record.total;
    }
    case PrintedColumn:
        return record.printedAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_qs);
    case ReprintColumn:
        // No reprints leaves the cell empty rather than showing 0.
        return record.reprintCount > 0 ? QVariant(record.reprintCount) : QVariant();
    case StateColumn:
        return record.isVoid() ? record.stateText() + u"："_qs + record.voidReason : record.stateText();
    }
    return {};
}

bool JournalListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void JournalListModel::fetchMore(const QModelIndex &parent)
{
    // In the journal's own order the next page continues from the last record, so an empty list
    // has nothing to continue from.
    if (parent.isValid() || !m_more || m_records.isEmpty())
        return;
    QList<JournalRecord> next;
    try {
        next = m_order.isJournalOrder()
            ? m_journal.search(m_filter, PageSize, &m_records.last())
            : m_journal.searchSorted(m_filter, m_order, PageSize, int(m_records.size()));
    } catch (...) {
        // The view asks while scrolling, where nothing may throw; the list just ends here.
        m_more = false;
        return;
    }
    m_more = next.size() == PageSize;
    if (next.isEmpty())
        return;
    // New rows are inserted after those already held, never as a reset, so the view keeps its
    // scroll position.
    beginInsertRows({}, int(m_records.size()), int(m_records.size() + next.size() - 1));
    m_records += next;
    endInsertRows();
}

// Maps a view column and direction to a journal sort key.
JournalOrder JournalListModel::orderOf(int column, Qt::SortOrder order)
{
    JournalOrder result;
    result.ascending = order == Qt::AscendingOrder;
    switch (column) {
    case DateColumn: result.key = JournalOrder::Key::InvoiceDate; break;
    case NumberColumn: result.key = JournalOrder::Key::Number; break;
    case CustomerColumn: result.key = JournalOrder::Key::Customer; break;
    case ItemsColumn: result.key = JournalOrder::Key::FirstItem; break;
    case TotalColumn: result.key = JournalOrder::Key::Total; break;
    case PrintedColumn: result.key = JournalOrder::Key::PrintTime; break;
    case ReprintColumn: result.key = JournalOrder::Key::Reprints; break;
    case StateColumn: result.key = JournalOrder::Key::State; break;
    default: return JournalOrder(); // no column: the journal's own order
    }
    return result;
}

void JournalListModel::sort(int column, Qt::SortOrder order)
{
    const JournalOrder wanted = orderOf(column, order);
    // Asking for the order already in force does not reload.
    if (wanted.key == m_order.key && wanted.ascending == m_order.ascending)
        return;
    const JournalOrder before = m_order;
    m_order = wanted;
    try {
        // The journal sorts the whole list: rows not read yet come in their place, not after.
        setFilter(m_filter);
    } catch (const Error &error) {
        // Since setFilter searches before resetting, the old rows are still shown when the old
        // order is put back.
        m_order = before;
        Q_EMIT listFailed(error.message());
    }
}

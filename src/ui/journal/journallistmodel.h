#pragma once

#include "journal/journalfilter.h"
#include "journal/journalrecord.h"

#include <QAbstractTableModel>

class JournalDatabase;

// The receipts a filter lists, newest print first or sorted by a column, read a page at a time as
// the view scrolls.
class JournalListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PageSize = 100;
    enum Column { DateColumn, NumberColumn, CustomerColumn, ItemsColumn, TotalColumn, PrintedColumn,
                  ReprintColumn, StateColumn, ColumnCount };

    explicit JournalListModel(JournalDatabase &journal, QObject *parent = nullptr);

    // Starts the list afresh with the first page. Throws Error.
    void setFilter(const JournalFilter &filter);
    const JournalFilter &filter() const { return m_filter; }
    const JournalRecord &record(int row) const { return m_records.at(row); }
    // Lists the whole filtered list anew sorted by column (-1: the journal's order), read a page at
    // a time as before. A journal that cannot be read keeps the list as it was and says so
    // through listFailed.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    const JournalOrder &order() const { return m_order; }
    // The key a column sorts by.
    static JournalOrder orderOf(int column, Qt::SortOrder order);

Q_SIGNALS:
    void listFailed(const QString &message);

public:

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    JournalDatabase &m_journal;
    JournalFilter m_filter;
    JournalOrder m_order;
    QList<JournalRecord> m_records;
    bool m_more = false;
};

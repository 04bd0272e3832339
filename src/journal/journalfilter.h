#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the journal's list shows: invoice dates from..to (both included), a text found in the
// customer, number, remark or an item (any case) or holding a number that stands in the text as a
// whole word (a scanned code, see ScannedNumbers), a total from..to, and only receipts numbered one
// of `numbers`. Unset parts do not filter.
struct JournalFilter
{
    QDate from;
    QDate to;
    QString text;
    std::optional<double> minTotal;
    std::optional<double> maxTotal;
    QStringList numbers;
};

// The order a list is shown in: by one column, ascending or descending. The journal's own order
// (newest print first) decides between equal keys, and is the order when no column is chosen.
struct JournalOrder
{
    enum class Key { PrintTime, InvoiceDate, Number, Customer, FirstItem, Total, Reprints, State };
    Key key = Key::PrintTime;
    bool ascending = false;

    bool isJournalOrder() const { return key == Key::PrintTime && !ascending; }
};

// The count and sum of the totals of what a filter lists.
struct JournalSummary
{
    qint64 count = 0;
    double sum = 0;
};

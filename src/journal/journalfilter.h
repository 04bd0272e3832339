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

// The count and sum of the totals of what a filter lists.
struct JournalSummary
{
    qint64 count = 0;
    double sum = 0;
};

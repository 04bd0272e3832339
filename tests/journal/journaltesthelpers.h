#pragma once

// Records the journal tests store: a receipt with a customer, a number and item lines, printed at
// a given time.

#include "journal/journalrecord.h"

#include <QStringList>

namespace JournalTest {

inline JournalRecord receipt(const QString &number, const QString &customer,
                             const QList<QStringList> &lines = {{u"打印纸"_qs, u"包"_qs, u"2"_qs, u"25"_qs, u"50"_qs}},
                             const QDate &date = QDate(2026, 12, 1),
                             const QDateTime &printedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC))
{
    JournalRecord record;
    record.id = QUuid::createUuid();
    record.header.invoiceDate = date;
    record.header.category = u"办公用品"_qs;
    record.header.number = number;
    record.header.customer = customer;
    record.header.address = customer + u"路 1 号"_qs;
    record.header.issuer = u"王五"_qs;
    record.header.payee = u"赵六"_qs;
    double total = 0;
    for (const QStringList &line : lines) {
        record.lines.append({line.value(0), line.value(1), line.value(2), line.value(3), line.value(4)});
        total += line.value(4).toDouble();
    }
    record.total = QString::number(total);
    record.printedAt = printedAt;
    record.host = u"counter-1"_qs;
    record.user = u"clerk"_qs;
    return record;
}

// The same receipt printed again later, as the print command makes it: a new id, a new time.
inline JournalRecord printedAgain(JournalRecord record, const QDateTime &at)
{
    record.id = QUuid::createUuid();
    record.printedAt = at;
    return record;
}

} // namespace JournalTest

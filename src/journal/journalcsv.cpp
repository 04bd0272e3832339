/*
 * Turns journal records into CSV. columns() gives the header names, row() flattens one record into
 * fourteen cells in the same order, and line() escapes and joins them. exportTo() writes the byte
 * order mark, the header and then each record handed over by forEach() into a QSaveFile, which
 * replaces the target only when commit() succeeds.
 */
#include "journalcsv.h"

#include "journaldatabase.h"

#include "core/error.h"
#include "core/outputpath.h"
#include "core/receiptfields.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Columns holding numbers, kept as they are (a leading minus is a sign there, not a formula).
const QList<bool> NumberColumns = {false, false, false, false, false, false, true,
                                   false, false, false, false, false, true, false};

QString localTime(const QDateTime &time)
{
    // An invalid time gives an empty cell; a valid one is shown in local time.
    return time.isValid() ? time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs) : QString();
}

} // namespace

namespace JournalCsv {

QStringList columns()
{
    using namespace ReceiptFields;
    // Must keep row()'s order: index 6 (total) and index 12 (reprint count) are the ones
    // NumberColumns marks.
    return {name(InvoiceDate), name(Number),   name(Category), name(Customer), name(Address),
            name(Item),        name(Total),    name(Capitals), name(Issuer),   name(Payee),
            name(Remark),      u"打印时间"_qs, u"重印次数"_qs, u"id"_qs};
}

QStringList row(const JournalRecord &record)
{
    QStringList items;
    // Item 苹果 with quantity 3, unit 斤, price 2.50 and amount 7.50 becomes "苹果 × 3斤 @ 2.50 = 7.50";
    // an empty part is left out, and the lines are joined by a full-width semicolon.
    for (const JournalLine &line : record.lines) {
        QString text = line.item;
        if (!line.quantity.isEmpty())
            text += u" × "_qs + line.quantity + line.unit;
        if (!line.price.isEmpty())
            text += u" @ "_qs + line.price;
        if (!line.amount.isEmpty())
            text += u" = "_qs + line.amount;
        items << text;
    }
    return {record.header.invoiceDate.toString(u"yyyy-MM-dd"_qs), record.header.number,
            record.header.category, record.header.customer, record.header.address,
            items.join(u"；"_qs), record.total, record.header.capitals, record.header.issuer,
            record.header.payee, record.header.remark, localTime(record.printedAt),
            QString::number(record.reprintCount), record.id.toString(QUuid::WithoutBraces)};
}

QByteArray line(const QStringList &fields, const QList<bool> &isNumber)
{
    QStringList cells;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString cell = fields[i];
        // Fields beyond isNumber count as text; the header line passes none.
        const bool number = i < isNumber.size() && isNumber[i];
        // In a text column "-5" becomes "'-5"; in the total column it stays "-5".
        if (!number && !cell.isEmpty()
            && (cell.front() == u'=' || cell.front() == u'+' || cell.front() == u'-' || cell.front() == u'@'))
            cell.prepend(u'\'');
        // A quoted cell doubles its inner quotes: a"b becomes "a""b".
        if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r')
            || cell.startsWith(u' ') || cell.endsWith(u' ')) {
            cell.replace(u"\""_qs, u"\"\""_qs);
            cell = u'"' + cell + u'"';
        }
        cells << cell;
    }
    return cells.join(u',').toUtf8() + "\r\n";
}

qint64 exportTo(JournalDatabase &journal, const JournalFilter &filter, const QString &path,
                const QStringList &protectedFiles)
{
    // The path is checked before the file is opened, so nothing is made at a protected path.
    OutputPath::check(path, journal.files() + protectedFiles);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(u"无法写入 %1：%2"_qs.arg(QDir::toNativeSeparators(path), file.errorString()));
    file.write("\xEF\xBB\xBF");
    file.write(line(columns()));
    // A failed write throws out of forEach, so commit() is never reached and the target stays as
    // it was.
    const qint64 count = journal.forEach(filter, [&file](const JournalRecord &record) {
        if (file.write(line(row(record), NumberColumns)) < 0)
            throw Error(u"无法写入 %1：%2"_qs.arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    });
    if (!file.commit())
        throw Error(u"无法写入 %1：%2"_qs.arg(QDir::toNativeSeparators(path), file.errorString()));
    return count;
}

} // namespace JournalCsv

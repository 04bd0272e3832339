// The receipt journal at a million receipts: the first page of a text search, a completion
// lookup, and what journaling adds to the print command; each against a baseline measured in the
// same run on the same files.
//
// usage: bench_journal [receipts] [folder]   (default 1000000 receipts, in journal-bench/ beside
//                                             the executable; a journal made there before with
//                                             the same count is used again)

#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "journal/journaldatabase.h"
#include "journal/journalrecord.h"
#include "store/receiptstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Wall-clock milliseconds of one call of work, from steady_clock.
template<typename Work>
double msFor(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs work the given number of times and returns the middle time after sorting: with 15 rounds
// that is the eighth fastest, and with an even count such as 30 or 60 it is the upper of the two
// middle times.
template<typename Work>
double medianMs(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(msFor(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// 20 surnames by 20 given names make the 400 person names.
const QStringList Surnames = {u"王"_qs, u"李"_qs, u"张"_qs, u"刘"_qs, u"陈"_qs, u"杨"_qs, u"黄"_qs,
                              u"赵"_qs, u"吴"_qs, u"周"_qs, u"徐"_qs, u"孙"_qs, u"马"_qs, u"朱"_qs,
                              u"胡"_qs, u"郭"_qs, u"何"_qs, u"高"_qs, u"林"_qs, u"罗"_qs};
const QStringList Given = {u"伟"_qs, u"芳"_qs, u"娜"_qs, u"敏"_qs, u"静"_qs, u"丽"_qs, u"强"_qs,
                           u"磊"_qs, u"军"_qs, u"洋"_qs, u"勇"_qs, u"艳"_qs, u"杰"_qs, u"娟"_qs,
                           u"涛"_qs, u"明"_qs, u"超"_qs, u"秀英"_qs, u"霞"_qs, u"平"_qs};
// One of these 8 goods, a dash and a number from 0 to 199 make each item name, which gives 1,600
// items.
const QStringList Goods = {u"墨盒"_qs, u"打印纸"_qs, u"订书机"_qs, u"墨水"_qs,
                           u"文件夹"_qs, u"签字笔"_qs, u"计算器"_qs, u"胶带"_qs};

// Receipt i: 400 customers with 2-character names plus 20000 firms, 1,600 items, 1-3 lines.
JournalRecord makeReceipt(qint64 i, QRandomGenerator &random)
{
    JournalRecord record;
    record.id = QUuid::createUuid();
    // The date moves on one day per 500 receipts, so receipt 1000 is dated 2020-01-03.
    record.header.invoiceDate = QDate(2020, 1, 1).addDays(i / 500);
    record.header.category = u"办公用品"_qs;
    // Numbers are zero-padded to 8 digits, so receipt 42 is numbered 00000042, and numbers are
    // distinct for counts under 100,000,000.
    record.header.number = u"%1"_qs.arg(i, 8, 10, QChar(u'0'));
    // Even receipts go to a person and odd ones to one of 20,000 firms numbered with five digits,
    // such as 客户01234商贸有限公司.
    if (i % 2 == 0)
        record.header.customer = Surnames[random.bounded(20)] + Given[random.bounded(20)];
    else
        record.header.customer = u"客户%1商贸有限公司"_qs.arg(random.bounded(20000), 5, 10, QChar(u'0'));
    record.header.address = u"人民路 %1 号"_qs.arg(random.bounded(1000));
    record.header.issuer = u"王会计"_qs;
    // bounded(3) gives 0 to 2, so each receipt has 1 to 3 lines.
    const int lines = 1 + random.bounded(3);
    double total = 0;
    for (int l = 0; l < lines; ++l) {
        // Price runs from 1 to 500 and quantity from 1 to 10; each amount and the total are
        // whole-number products of them.
        const int price = 1 + random.bounded(500);
        const int quantity = 1 + random.bounded(10);
        record.lines.append({Goods[random.bounded(8)] + u"-"_qs + QString::number(random.bounded(200)), u"个"_qs,
                             QString::number(quantity), QString::number(price), QString::number(price * quantity)});
        total += price * quantity;
    }
    record.total = QString::number(total);
    // Receipts are printed one minute apart from 2020-01-01 08:00 UTC, so print time rises with i.
    record.printedAt = QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC).addSecs(i * 60);
    record.host = u"seat"_qs;
    record.user = u"clerk"_qs;
    return record;
}

// Clears the grid and fills every item row with the same four cells, applying the line rule row by
// row before main reads the capitals from it.
void fillGrid(ItemGrid &grid)
{
    grid.reset();
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        grid.setCell(ItemGrid::ItemColumn, row, u"墨盒-%1"_qs.arg(row));
        grid.setCell(ItemGrid::UnitColumn, row, u"个"_qs);
        grid.setCell(ItemGrid::QuantityColumn, row, u"2"_qs);
        grid.setCell(ItemGrid::PriceColumn, row, u"12.5"_qs);
        grid.applyLineRule(row);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A count that does not parse reads as 0.
    const qint64 count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QCoreApplication::applicationDirPath() + u"/journal-bench"_qs;
    QDir().mkpath(folder);
    // The load is printed first so that figures taken on a busy machine can be told apart; -1
    // marks a load file that could not be parsed.
    double load[3] = {};
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    JournalLocation location;
    location.path = folder + u"/journal.db"_qs;
    {
        JournalDatabase journal(location);
        // Opening a journal made by an older program also fills its newer indexes.
        const double openMs = msFor([&] { journal.open(); });
        std::printf("opened the journal: %.1f ms\n", openMs);
        // The print figures below add receipts: a journal with more than asked is used again.
        if (journal.summary({}).count < count) {
            journal.close();
            // The WAL and shared-memory files are removed along with the database, so no part of
            // the old journal survives.
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(location.path + QString::fromLatin1(suffix));
            JournalDatabase fresh(location);
            // Seed 18 makes a rebuilt journal of the same count hold the same random content,
            // though the ids from createUuid differ.
            QRandomGenerator random(18);
            qint64 i = 0;
            const double ms = msFor([&] {
                // storeEach keeps asking for records until the callback returns false, which
                // happens here after receipt count − 1 has been written.
                fresh.storeEach([&](JournalRecord *record) {
                    if (i >= count)
                        return false;
                    *record = makeReceipt(i++, random);
                    return true;
                });
            });
            std::printf("made a journal of %lld receipts in one transaction: %.1f s\n", static_cast<long long>(count),
                        ms / 1000);
        }
    }

    JournalDatabase journal(location);
    journal.open();
    const int rounds = 15;
    // Median time of the first page of 50 results for a text filter.
    const auto firstPage = [&](const QString &text) {
        JournalFilter filter;
        filter.text = text;
        return medianMs(rounds, [&] { journal.search(filter, 50); });
    };
    // An empty text filters nothing and gives the baseline that the searches are divided by.
    const double pageBaseline = firstPage({});
    std::printf("\nfirst page (50 receipts), median of %d:\n", rounds);
    std::printf("  baseline, no filter                       %8.2f ms\n", pageBaseline);
    // The number search uses count / 3: at a million receipts that is 00333333, which matches one
    // receipt.
    const struct { const char *what; QString text; } searches[] = {
        {"firm, 9 characters (~25 receipts)", u"客户01234商贸"_qs},
        {"number, 8 digits (1 receipt)", u"%1"_qs.arg(count / 3, 8, 10, QChar(u'0'))},
        {"item, 2 characters (common)", u"墨盒"_qs},
        {"customer, 2 characters (1 in 800)", u"王芳"_qs},
    };
    for (const auto &search : searches) {
        const double ms = firstPage(search.text);
        std::printf("  text: %-36s %8.2f ms  (%.1f x baseline)\n", search.what, ms, ms / pageBaseline);
    }

    std::printf("\ncompletion, median of %d:\n", rounds * 4);
    QString id;
    {
        // Takes the id of the first unfiltered result; an empty journal gives a default record
        // here.
        const QList<JournalRecord> one = journal.search({}, 1);
        id = one.value(0).id.toString(QUuid::WithoutBraces);
    }
    const double lookupBaseline = medianMs(rounds * 4, [&] { journal.receipt(id); });
    // A completion is timed as its list lookup together with the follow-up lookup for one chosen
    // entry.
    const double customers = medianMs(rounds * 4, [&] {
        journal.customers(u"客户012"_qs, 20);
        journal.addressOf(u"客户01234商贸有限公司"_qs);
    });
    const double items = medianMs(rounds * 4, [&] {
        journal.items(u"墨盒-1"_qs, 20);
        journal.itemDefaults(u"墨盒-12"_qs);
    });
    std::printf("  baseline, one receipt by its id           %8.3f ms\n", lookupBaseline);
    std::printf("  customers + address                       %8.3f ms  (%.1f x baseline)\n", customers,
                customers / lookupBaseline);
    std::printf("  items + unit and price                    %8.3f ms  (%.1f x baseline)\n", items,
                items / lookupBaseline);

    // The print command's store (printdb.mdb) is the baseline; journaling adds a record to the
    // million-receipt journal on the same disk.
    ReceiptStore store(folder + u"/printdb.mdb"_qs);
    store.open();
    ItemGrid grid;
    fillGrid(grid);
    ReceiptHeader header;
    header.invoiceDate = QDate::currentDate();
    header.number = u"A0001"_qs;
    header.customer = u"客户00001商贸有限公司"_qs;
    // The capitals are taken from the grid filled above.
    header.capitals = grid.capitals();
    int n = 0;
    // The store replaces the same receipt in every round.
    const double storeOnly = medianMs(rounds * 2, [&] { store.replaceReceipt(header, grid); });
    const double journalOnly = medianMs(rounds * 2, [&] {
        header.remark = QString::number(++n); // a new receipt each time
        // Building the record from header and grid happens inside the timed work, so it counts as
        // part of journaling.
        journal.store(JournalRecord::fromReceipt(header, grid));
    });
    std::printf("\nprint command, median of %d:\n", rounds * 2);
    std::printf("  baseline, store in printdb.mdb            %8.2f ms\n", storeOnly);
    // Ratio of the two medians: for example, 3.0 ms added against 1.5 ms stored gives 2.00x.
    std::printf("  journaling (journal.db, WAL, full sync)   %8.2f ms added  (%.2f x baseline)\n", journalOnly,
                journalOnly / storeOnly);
    return 0;
}

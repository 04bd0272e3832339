// One full replace of the stored receipt (both deletes, the header and eight item rows, committed
// to disk) through ReceiptStore, against the same rows written with the bare sqlite3 C API in one
// transaction, in the same run and in the same folder.
//
// usage: bench_store [folder]   (default: a temporary folder beside the executable, on the disk
//                                where printdb.mdb lives)

#include "core/itemgrid.h"
#include "core/numbertext.h"
#include "core/receiptheader.h"
#include "store/receiptstore.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rounds = 60;

template <typename Work>
double secondsFor(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts a copy and returns the upper of the two middle values when the count is even: with Rounds
// = 60 that is values[30], the 31st smallest. An empty vector would index out of range, so callers
// always pass at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// SQLITE_DONE passes as well as SQLITE_OK because sqlite3_step on an insert reports success with
// DONE. Any other code prints the connection's last error and ends the process, leaving any open
// transaction uncommitted.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// ReceiptStore::replaceReceipt takes only header and grid. The total text is read only by
// bareReplace, which writes it into 小写金额.
struct Receipt
{
    ReceiptHeader header;
    ItemGrid grid;
    QString total;
};

void fill(Receipt &receipt)
{
    receipt.header = {QDate(2024, 1, 5), u"餐饮"_qs, u"00012345"_qs, u"北京某某贸易有限公司"_qs,
                      u"北京市朝阳区某某路 1 号"_qs, {}, u"张三"_qs, u"李四"_qs, u"月结"_qs};
    // Each row gets its four cells and then its line rule, so capitals() below reads a grid whose
    // rows have all been through the rule.
    receipt.grid.reset();
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        receipt.grid.setCell(ItemGrid::ItemColumn, row, u"办公用品 %1"_qs.arg(row));
        receipt.grid.setCell(ItemGrid::UnitColumn, row, u"箱"_qs);
        receipt.grid.setCell(ItemGrid::QuantityColumn, row, QString::number(row));
        receipt.grid.setCell(ItemGrid::PriceColumn, row, u"12.5"_qs);
        receipt.grid.applyLineRule(row);
    }
    receipt.header.capitals = receipt.grid.capitals();
}

// The baseline: prepared statements with bound texts, the way a hand-written C program would do it.
void bareReplace(sqlite3 *db, const Receipt &receipt)
{
    // "begin immediate" takes the write lock at once, so both deletes and all nine inserts go to
    // the disk in the single commit at the end.
    exec(db, "begin immediate");
    exec(db, "delete from fp");
    exec(db, "delete from xm");
    sqlite3_stmt *header = nullptr;
    // Both statements are prepared and finalised inside every call, so their preparation is part
    // of each timed round, as for a program that keeps no statements.
    check(sqlite3_prepare_v2(db,
                             "insert into fp (开票时间,行业分类,发票号码,顾客名称,地址,大写金额,开票人,收款人,备注,小写金额)"
                             " values (?,?,?,?,?,?,?,?,?,?)",
                             -1, &header, nullptr),
          db, "prepare fp");
    const ReceiptHeader &h = receipt.header;
    // The order here must match the column list of the insert above. 开票单位 is not in that list and
    // stays null. The date uses the default locale's short format.
    const QString values[] = {QLocale().toString(h.invoiceDate, QLocale::ShortFormat),
                              h.category, h.number, h.customer, h.address, h.capitals, h.issuer,
                              h.payee, h.remark, receipt.total};
    // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed at the end of each
    // iteration.
    for (int i = 0; i < 10; ++i) {
        const QByteArray utf8 = values[i].toUtf8();
        sqlite3_bind_text(header, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    check(sqlite3_step(header), db, "insert fp");
    sqlite3_finalize(header);
    sqlite3_stmt *item = nullptr;
    check(sqlite3_prepare_v2(db, "insert into xm (项目,单位,数量,单价,金额) values (?,?,?,?,?)", -1,
                             &item, nullptr),
          db, "prepare xm");
    // The 编号 primary key is never bound, so SQLite assigns it for each of the eight rows.
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        for (int column = 0; column < ItemGrid::ColumnCount; ++column) {
            const QByteArray utf8 = receipt.grid.cell(column, row).toUtf8();
            sqlite3_bind_text(item, column + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(item), db, "insert xm");
        // Resetting lets the same statement run for the next row; the old bindings are overwritten
        // by that row's binds.
        sqlite3_reset(item);
    }
    sqlite3_finalize(item);
    exec(db, "commit");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Without an argument the folder goes beside the executable, so both databases share that
    // disk.
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    // QTemporaryDir deletes the folder and both database files when main returns.
    QTemporaryDir dir(base + u"/bench-store-XXXXXX"_qs);
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder in %s\n", qPrintable(base));
        return 1;
    }

    Receipt receipt;
    fill(receipt);
    receipt.total = NumberText::format(receipt.grid.columnTotal());

    ReceiptStore store(dir.filePath(u"printdb.mdb"_qs));
    store.open();
    // This first replace creates the file and fills the cache, so the timed rounds start warm.
    store.replaceReceipt(receipt.header, receipt.grid); // warm-up: file created, pages cached

    sqlite3 *db = nullptr;
    check(sqlite3_open(qPrintable(dir.filePath(u"bare.db"_qs)), &db), db, "open");
    // The bare database gets its own tables under the same names; nothing is read from the store's
    // file.
    exec(db, "create table fp (开票时间 TEXT, 行业分类 TEXT, 发票号码 TEXT, 顾客名称 TEXT, 地址 TEXT,"
             " 大写金额 TEXT, 开票人 TEXT, 收款人 TEXT, 开票单位 TEXT, 备注 TEXT, 小写金额 TEXT)");
    exec(db, "create table xm (编号 INTEGER PRIMARY KEY, 项目 TEXT, 单位 TEXT, 数量 TEXT, 单价 TEXT, 金额 TEXT)");
    // An untimed first replace, matching the store's warm-up.
    bareReplace(db, receipt);

    // Alternate the two so that disk and cache conditions are shared evenly.
    std::vector<double> storeTimes, bareTimes;
    for (int round = 0; round < Rounds; ++round) {
        storeTimes.push_back(secondsFor([&] { store.replaceReceipt(receipt.header, receipt.grid); }));
        bareTimes.push_back(secondsFor([&] { bareReplace(db, receipt); }));
    }
    sqlite3_close(db);

    // A ratio above 1 means ReceiptStore took longer than the bare C API.
    const double ours = median(storeTimes), bare = median(bareTimes);
    std::printf("folder: %s\n", qPrintable(dir.path()));
    std::printf("ReceiptStore::replaceReceipt (2 deletes + 1 + 8 inserts, one commit): %.3f ms (median of %d)\n",
                ours * 1e3, Rounds);
    std::printf("bare sqlite3 C API, same rows, one transaction: %.3f ms (median of %d)\n", bare * 1e3, Rounds);
    std::printf("cost ratio to baseline: %.2fx\n", ours / bare);
    return 0;
}

// The shared journal on a real PostgreSQL server (made in a temporary folder, C.UTF-8): the first
// page of searches and of a date range, with their count and sum, at a small and at a ten times
// larger journal. The figures are ratios large / small: an index at work keeps them near 1, a
// scan makes them near 10. The receipts are made on the server in the program's own shape.
//
// usage: bench_journal_server [small receipts] [factor]   (default 100000 and 10)
//        PIAOJU_BENCH_EXPLAIN=1 also prints the server's plans of a trigram and a two-character search

#include "benchsupport.h"
#include "postgresserver.h"

#include "journal/journaldatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

template<typename Work>
double medianMs(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        qFatal("%s: %s", qPrintable(statement.left(60)), qPrintable(query.lastError().text()));
}

// Receipts first..last: a person (2 characters) or one of 20,000 firms, a number, one line.
// Receipt i % 100000 == 777 is 𠮷野 (a rare two-character name), and each firm recurs every
// 20,000 receipts, so a rare text matches as often at either size apart from the growth.
void fill(QSqlDatabase &db, qint64 first, qint64 last)
{
    run(db, uR"(
INSERT INTO receipts (id, fingerprint, invoice_date, category, number, customer, address, capitals,
    issuer, payee, remark, total, total_value, printed_at, host, user_name, search_text)
SELECT md5(i::text)::uuid::text, md5('f' || i), to_char(date '2020-01-01' + (i / 500)::int, 'YYYY-MM-DD'),
    '办公用品', lpad(i::text, 8, '0'), c, '人民路 1 号', '', '王会计', '', '', (1 + i % 500)::text,
    1 + i % 500, to_char(timestamp '2020-01-01 08:00' + i * interval '1 minute', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    'seat', 'clerk', lower(c || ' ' || lpad(i::text, 8, '0') || ' ' || g)
FROM (SELECT i,
        CASE WHEN i % 100000 = 777 THEN '𠮷野'
             WHEN i % 2 = 0 THEN (ARRAY['王','李','张','刘','陈','杨','黄','赵','吴','周'])[1 + i % 10]
                                 || (ARRAY['伟','芳','娜','敏','静','丽','强','磊','军','洋'])[1 + (i / 10) % 10]
             ELSE '杭州' || lpad((i % 20000)::text, 5, '0') || '茶庄有限公司' END AS c,
        (ARRAY['墨盒','打印纸','订书机','墨水'])[1 + i % 4] || '-' || (i % 200) AS g
      FROM generate_series(%1::bigint, %2::bigint) AS i) AS r)"_qs.arg(first).arg(last));
    run(db, u"INSERT INTO receipt_lines (receipt_id, line_no, item, unit, quantity, price, amount) "
            "SELECT id, 1, '墨盒', '个', '1', total, total FROM receipts WHERE number >= lpad('%1', 8, '0') "
            "AND number <= lpad('%2', 8, '0')"_qs.arg(first).arg(last));
    run(db, u"ANALYZE"_qs);
}

struct Case
{
    const char *name;
    JournalFilter filter;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 small = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 100000;
    const qint64 factor = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 10;
    bench::printLoad();

    PostgresServer server;
    QString error;
    if (PostgresServer::binDir().isEmpty() || !server.start(&error)) {
        std::printf("no PostgreSQL server could be started here (%s): nothing measured\n", qPrintable(error));
        return 0;
    }
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"admin"_qs);
        admin.setHostName(u"127.0.0.1"_qs);
        admin.setPort(server.port());
        admin.setUserName(u"piaoju"_qs);
        admin.setDatabaseName(u"postgres"_qs);
        if (!admin.open())
            qFatal("%s", qPrintable(admin.lastError().text()));
        run(admin, u"CREATE DATABASE bench TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'"_qs);
    }
    QSqlDatabase::removeDatabase(u"admin"_qs);

    const QString url = u"postgresql://piaoju@127.0.0.1:%1/bench"_qs.arg(server.port());
    JournalDatabase journal(JournalLocation::parse(url));
    journal.open(JournalDatabase::Access::Write); // the tables and their indexes
    for (const QString &notice : journal.notices())
        std::printf("notice: %s\n", qPrintable(notice));
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_qs, u"fill"_qs);
    db.setHostName(u"127.0.0.1"_qs);
    db.setPort(server.port());
    db.setUserName(u"piaoju"_qs);
    db.setDatabaseName(u"bench"_qs);
    if (!db.open())
        qFatal("%s", qPrintable(db.lastError().text()));

    const auto filter = [](const QString &text, QDate from = {}, QDate to = {}) {
        JournalFilter f;
        f.text = text;
        f.from = from;
        f.to = to;
        return f;
    };
    const QList<Case> cases = {
        {"rare number (8 characters)", filter(u"00012345"_qs)},
        {"rare firm (10 characters)", filter(u"杭州00123茶庄"_qs)},
        {"rare name (2 characters, 𠮷野)", filter(u"𠮷野"_qs)},
        {"common name (王伟, 1 in 100 receipts)", filter(u"王伟"_qs)},
        {"one day by date", filter({}, QDate(2020, 3, 1), QDate(2020, 3, 1))},
        {"everything (first page only)", filter({})},
    };

    std::vector<std::vector<double>> figures(cases.size());
    for (const qint64 size : {small, small * factor}) {
        const auto started = std::chrono::steady_clock::now();
        fill(db, size == small ? 1 : small + 1, size);
        std::printf("%lld receipts made in %.0f s\n", static_cast<long long>(size),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        for (qsizetype c = 0; c < cases.size(); ++c) {
            qint64 count = 0;
            const double ms = medianMs(5, [&] {
                journal.search(cases[c].filter, 50);
                count = journal.summary(cases[c].filter).count;
            });
            figures[c].push_back(ms);
            std::printf("  %-44s %8.2f ms  (%lld found)\n", cases[c].name, ms, static_cast<long long>(count));
        }
    }
    if (qEnvironmentVariableIsSet("PIAOJU_BENCH_EXPLAIN")) {
        // The plans of a trigram and a two-character search, for a look at which index works.
        for (const QString &statement :
             {u"SELECT count(*) FROM receipts WHERE search_text LIKE '%00012345%' AND strpos(search_text, '00012345') > 0"_qs,
              u"SELECT id FROM (SELECT id, printed_at FROM receipts WHERE regexp_split_to_array(search_text, '') "
              "@> CAST('{\"𠮷\",\"野\"}' AS text[]) AND strpos(search_text, '𠮷野') > 0 OFFSET 0) AS hits "
              "ORDER BY printed_at DESC, id DESC LIMIT 50"_qs,
              u"SELECT count(*) FROM receipts WHERE regexp_split_to_array(search_text, '') "
              "@> CAST('{\"𠮷\",\"野\"}' AS text[]) AND strpos(search_text, '𠮷野') > 0"_qs}) {
            QSqlQuery plan(db);
            if (plan.exec(u"EXPLAIN ANALYZE "_qs + statement))
                while (plan.next())
                    std::printf("    %s\n", qPrintable(plan.value(0).toString()));
        }
    }
    std::printf("first page with its count and sum, %lld against %lld receipts (aim: under 3x):\n",
                static_cast<long long>(small * factor), static_cast<long long>(small));
    for (qsizetype c = 0; c < cases.size(); ++c)
        std::printf("  %-44s %6.2fx\n", cases[c].name, figures[c][1] / figures[c][0]);
    db.close();
    return 0;
}

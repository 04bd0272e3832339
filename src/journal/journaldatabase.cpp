#include "journaldatabase.h"

#include "receiptnumber.h"

#include "core/error.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>

namespace {

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return u"piaoju-journal-%1"_qs.arg(counter.fetchAndAddRelaxed(1));
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeFrom(const QVariant &value)
{
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// The receipt columns a list reads, in the order readRecords() takes them.
const QString ReceiptColumns = QStringLiteral(
    "id, invoice_date, category, number, customer, address, capitals, issuer, payee, remark, total, "
    "printed_at, host, user_name, state, void_reason, voided_at");

const QString IssuedState = QStringLiteral("issued");
const QString VoidState = QStringLiteral("void");

// The columns a receipt gained after the first version of the journal, each with the default an
// older journal's receipts take when it is brought up to date. They stand last in CREATE TABLE,
// worded exactly as ALTER TABLE adds them, so that a brought-up journal and a new one are alike.
QList<std::pair<QString, QString>> laterReceiptColumns(bool postgres)
{
    const QString collate = postgres ? u" COLLATE \"C\""_qs : QString();
    return {
        {u"state"_qs, u"state TEXT%1 NOT NULL DEFAULT 'issued'"_qs.arg(collate)},
        {u"void_reason"_qs, u"void_reason TEXT%1 NOT NULL DEFAULT ''"_qs.arg(collate)},
        {u"voided_at"_qs, u"voided_at TEXT%1 NOT NULL DEFAULT ''"_qs.arg(collate)},
    };
}

QString laterReceiptColumnsSql(bool postgres)
{
    QString sql;
    for (const auto &column : laterReceiptColumns(postgres))
        sql += u", "_qs + column.second;
    return sql;
}

// A text column: names compare byte by byte on both databases, so a prefix is a range the index
// answers.
QString textColumn(bool postgres)
{
    return postgres ? u"TEXT COLLATE \"C\" NOT NULL DEFAULT ''"_qs : u"TEXT NOT NULL DEFAULT ''"_qs;
}

QStringList schemaStatements(bool postgres)
{
    const QString text = textColumn(postgres);
    const QString real = postgres ? u"DOUBLE PRECISION"_qs : u"REAL"_qs;
    return {
        u"CREATE TABLE IF NOT EXISTS journal_meta (key %1 PRIMARY KEY, value %1)"_qs.arg(text),
        // One row per receipt: its first print. The fingerprint tells a reprint from a new receipt.
        u"CREATE TABLE IF NOT EXISTS receipts (id %1 PRIMARY KEY, fingerprint %1 UNIQUE, "
        "invoice_date %1, category %1, number %1, customer %1, address %1, capitals %1, issuer %1, "
        "payee %1, remark %1, total %1, total_value %2 NOT NULL DEFAULT 0, printed_at %1, host %1, "
        "user_name %1, search_text %1%3)"_qs.arg(text, real, laterReceiptColumnsSql(postgres)),
        u"CREATE TABLE IF NOT EXISTS receipt_lines (receipt_id %1, line_no INTEGER NOT NULL, "
        "item %1, unit %1, quantity %1, price %1, amount %1, PRIMARY KEY (receipt_id, line_no))"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS reprints (id %1 PRIMARY KEY, receipt_id %1, printed_at %1, "
        "host %1, user_name %1)"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS customers (name %1 PRIMARY KEY, address %1, last_used %1)"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS items (name %1 PRIMARY KEY, unit %1, price %1, last_used %1)"_qs.arg(text),
        u"CREATE TABLE IF NOT EXISTS number_claims (number %1 PRIMARY KEY, seat %1, claimed_at %1)"_qs.arg(text),
        u"CREATE INDEX IF NOT EXISTS receipts_printed ON receipts (printed_at, id)"_qs,
        u"CREATE INDEX IF NOT EXISTS receipts_date ON receipts (invoice_date)"_qs,
        u"CREATE INDEX IF NOT EXISTS receipts_number ON receipts (number)"_qs,
        u"CREATE INDEX IF NOT EXISTS reprints_receipt ON reprints (receipt_id)"_qs,
    };
}

// Every character of `text` as a token of its own, so that the character index answers a search of
// one or two characters as a phrase.
QString spacedCharacters(const QString &text)
{
    QString spaced;
    spaced.reserve(text.size() * 2);
    for (const char32_t c : text.toUcs4()) {
        if (!spaced.isEmpty())
            spaced += u' ';
        spaced += QString::fromUcs4(&c, 1);
    }
    return spaced;
}

QString phraseOf(const QString &text)
{
    QString phrase = text;
    phrase.replace(u"\""_qs, u"\"\""_qs);
    return u'"' + phrase + u'"';
}

// The largest character: a prefix range ends just below prefix + this.
const QString RangeEnd = QString::fromUcs4(U"\U0010FFFF", 1);

} // namespace

JournalDatabase::JournalDatabase(JournalLocation location, QString seat)
    : m_location(std::move(location))
    , m_seat(seat.isEmpty() ? JournalSeat::host() + u'/' + JournalSeat::user() : std::move(seat))
    , m_name(uniqueConnectionName())
{
    QSqlDatabase::addDatabase(isPostgres() ? u"QPSQL"_qs : u"QSQLITE"_qs, m_name);
}

JournalDatabase::~JournalDatabase()
{
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase JournalDatabase::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool JournalDatabase::isOpen() const
{
    return database().isOpen();
}

void JournalDatabase::close()
{
    m_prepared.clear();
    QSqlDatabase db = database();
    db.close();
}

void JournalDatabase::ensureOpen()
{
    if (!isOpen())
        open();
}

void JournalDatabase::open()
{
    if (isOpen())
        return;
    QSqlDatabase db = database();
    if (!db.isValid()) {
        throw Error(u"无法打开票据记录 %1：没有 PostgreSQL 的数据库驱动（请安装 libqt6sql6-psql）。"_qs
                        .arg(m_location.display()));
    }
    if (isPostgres()) {
        db.setHostName(m_location.host);
        if (m_location.port >= 0)
            db.setPort(m_location.port);
        db.setUserName(m_location.user);
        db.setDatabaseName(m_location.database);
        db.setConnectOptions(u"connect_timeout=%1;application_name=piaoju"_qs.arg(m_connectTimeout));
    } else {
        // Never hand SQLite a file that is something else: it would be turned into a database.
        const QFileInfo info(m_location.path);
        if (info.exists() && info.size() > 0) {
            QFile file(m_location.path);
            static const QByteArray magic("SQLite format 3\0", 16);
            if (!file.open(QIODevice::ReadOnly) || file.read(magic.size()) != magic)
                throw Error(u"%1 不是票据记录文件（不是 SQLite 数据库），程序不会改动它。请移走或改名后再试。"_qs
                                .arg(m_location.display()));
        }
        db.setDatabaseName(m_location.path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_qs);
    }
    if (!db.open()) {
        const QString message = db.lastError().text();
        db.close();
        throw Error(u"无法打开票据记录 %1：%2"_qs.arg(m_location.display(), message));
    }
    try {
        QSqlQuery query(db);
        if (isPostgres()) {
            // "already exists, skipping" on every start is no news.
            exec(query, u"SET client_min_messages TO warning"_qs);
        } else {
            // A print that was journaled stays journaled through a crash or a power cut.
            exec(query, u"PRAGMA journal_mode=WAL"_qs);
            exec(query, u"PRAGMA synchronous=FULL"_qs);
        }
        createSchema();
    } catch (...) {
        db.close();
        throw;
    }
}

void JournalDatabase::createSchema()
{
    QSqlQuery query(database());
    begin(query);
    try {
        // Seats starting together must not race each other's CREATE TABLE.
        if (isPostgres())
            exec(query, u"SELECT pg_advisory_xact_lock(7146385)"_qs);
        for (const QString &statement : schemaStatements(isPostgres()))
            exec(query, statement);
        // A trigram index answers a search for three or more characters without reading every
        // receipt; where SQLite lacks it, searches read the receipts instead.
        m_textIndex = !isPostgres()
                      && query.exec(u"CREATE VIRTUAL TABLE IF NOT EXISTS receipts_text USING fts5("
                                    "search_text, content='', tokenize='trigram')"_qs);
        // Shorter searches go through an index of single characters (letters and digits; the
        // tokenizer leaves out the rest), made for the receipts already there when it is new.
        m_charIndex = false;
        if (m_textIndex) {
            exec(query, u"SELECT count(*) FROM sqlite_master WHERE name = 'receipts_chars'"_qs);
            const bool existed = query.next() && query.value(0).toInt() > 0;
            query.finish();
            m_charIndex = query.exec(u"CREATE VIRTUAL TABLE IF NOT EXISTS receipts_chars USING fts5("
                                     "chars, content='', tokenize='unicode61 remove_diacritics 0')"_qs);
            if (m_charIndex && !existed)
                fillCharIndex();
        }
        exec(query, u"INSERT INTO journal_meta (key, value) VALUES ('schema_version', ?) ON CONFLICT DO NOTHING"_qs,
             {QString::number(SchemaVersion)});
        exec(query, u"SELECT value FROM journal_meta WHERE key = 'schema_version'"_qs);
        const int version = query.next() ? query.value(0).toString().toInt() : 0;
        query.finish();
        if (version > SchemaVersion) {
            throw Error(u"票据记录 %1 由较新版本的程序建立（格式 %2，本程序认识到 %3），请升级本程序。"_qs
                            .arg(m_location.display()).arg(version).arg(SchemaVersion));
        }
        if (version < SchemaVersion)
            upgradeSchema(query);
        commit(query);
    } catch (...) {
        rollback();
        throw;
    }
}

void JournalDatabase::upgradeSchema(QSqlQuery &query)
{
    // Version 1 had no state: every receipt it holds was issued, which the columns' defaults say.
    for (const auto &[name, definition] : laterReceiptColumns(isPostgres())) {
        if (isPostgres()) {
            exec(query, u"SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                        "AND table_name = 'receipts' AND column_name = ?"_qs, {name});
        } else {
            exec(query, u"SELECT count(*) FROM pragma_table_info('receipts') WHERE name = ?"_qs, {name});
        }
        const bool present = query.next() && query.value(0).toInt() > 0;
        query.finish();
        if (!present)
            exec(query, u"ALTER TABLE receipts ADD COLUMN "_qs + definition);
    }
    exec(query, u"UPDATE journal_meta SET value = ? WHERE key = 'schema_version'"_qs,
         {QString::number(SchemaVersion)});
}

void JournalDatabase::fail(const QString &what, const QSqlQuery &query) const
{
    throw Error(u"票据记录 %1 出错（%2）：%3"_qs.arg(m_location.display(), what, query.lastError().text()));
}

void JournalDatabase::exec(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (values.isEmpty()) {
        if (!query.exec(statement))
            fail(statement.section(u' ', 0, 2), query);
        return;
    }
    if (!query.prepare(statement))
        fail(statement.section(u' ', 0, 2), query);
    for (const QVariant &value : values) {
        // A null text would be bound as NULL; the journal keeps an empty field as ''.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        fail(statement.section(u' ', 0, 2), query);
}

void JournalDatabase::begin(QSqlQuery &query)
{
    // SQLite: take the write lock at once, so a second writer waits here instead of failing later.
    exec(query, isPostgres() ? u"BEGIN"_qs : u"BEGIN IMMEDIATE"_qs);
}

void JournalDatabase::commit(QSqlQuery &query)
{
    query.finish();
    exec(query, u"COMMIT"_qs);
}

void JournalDatabase::rollback()
{
    QSqlQuery query(database());
    query.exec(u"ROLLBACK"_qs);
}

JournalDatabase::Stored JournalDatabase::store(const JournalRecord &record)
{
    ensureOpen();
    QSqlQuery query(database());
    begin(query);
    try {
        const Stored result = storeInTransaction(query, record);
        commit(query);
        return result;
    } catch (...) {
        query.finish();
        rollback();
        throw;
    }
}

void JournalDatabase::storeAll(const QList<JournalRecord> &records)
{
    qsizetype i = 0;
    storeEach([&](JournalRecord *record) {
        if (i >= records.size())
            return false;
        *record = records[i++];
        return true;
    });
}

void JournalDatabase::storeEach(const std::function<bool(JournalRecord *)> &next)
{
    ensureOpen();
    QSqlQuery query(database());
    begin(query);
    try {
        JournalRecord record;
        while (next(&record))
            storeInTransaction(query, record);
        commit(query);
    } catch (...) {
        query.finish();
        rollback();
        throw;
    }
}

QSqlQuery &JournalDatabase::run(const QString &statement, const QVariantList &values)
{
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        QSqlQuery query(database());
        if (!query.prepare(statement))
            fail(statement.section(u' ', 0, 2), query);
        it = m_prepared.insert(statement, query);
    }
    QSqlQuery &query = *it;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        // A null text would be bound as NULL; the journal keeps an empty field as ''.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.bindValue(int(i), QStringLiteral(""));
        else
            query.bindValue(int(i), value);
    }
    if (!query.exec())
        fail(statement.section(u' ', 0, 2), query);
    return query;
}

JournalDatabase::Stored JournalDatabase::storeInTransaction(QSqlQuery &, const JournalRecord &record)
{
    const QString id = record.id.toString(QUuid::WithoutBraces);
    const QString printedAt = timeText(record.printedAt);
    const QString fingerprint = record.fingerprint();
    QSqlQuery &insert = run(
        u"INSERT INTO receipts (id, fingerprint, invoice_date, category, number, customer, "
        "address, capitals, issuer, payee, remark, total, total_value, printed_at, host, "
        "user_name, search_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING"_qs,
        {id, fingerprint, record.header.invoiceDate.toString(DateFormat), record.header.category,
         record.header.number, record.header.customer, record.header.address,
         record.header.capitals, record.header.issuer, record.header.payee,
         record.header.remark, record.total, record.totalValue(), printedAt, record.host,
         record.user, record.searchText()});
    const bool inserted = insert.numRowsAffected() == 1;
    insert.finish();
    if (inserted) {
        if (m_textIndex) {
            run(u"INSERT INTO receipts_text (rowid, search_text) VALUES (last_insert_rowid(), ?)"_qs,
                {record.searchText()}).finish();
        }
        if (m_charIndex) {
            run(u"INSERT INTO receipts_chars (rowid, chars) SELECT rowid, ? FROM receipts WHERE id = ?"_qs,
                {spacedCharacters(record.searchText()), id}).finish();
        }
        for (int i = 0; i < record.lines.size(); ++i) {
            const JournalLine &line = record.lines[i];
            run(u"INSERT INTO receipt_lines (receipt_id, line_no, item, unit, quantity, price, "
                "amount) VALUES (?, ?, ?, ?, ?, ?, ?)"_qs,
                {id, i + 1, line.item, line.unit, line.quantity, line.price, line.amount}).finish();
            if (line.item.trimmed().isEmpty())
                continue;
            // An older print sent late (from an outbox) does not override a newer one.
            run(u"INSERT INTO items (name, unit, price, last_used) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (name) DO UPDATE SET unit = excluded.unit, price = excluded.price, "
                "last_used = excluded.last_used WHERE excluded.last_used >= items.last_used"_qs,
                {line.item.trimmed(), line.unit, line.price, printedAt}).finish();
        }
        const QString customer = record.header.customer.trimmed();
        if (!customer.isEmpty()) {
            run(u"INSERT INTO customers (name, address, last_used) VALUES (?, ?, ?) "
                "ON CONFLICT (name) DO UPDATE SET address = excluded.address, "
                "last_used = excluded.last_used WHERE excluded.last_used >= customers.last_used"_qs,
                {customer, record.header.address, printedAt}).finish();
        }
        return Stored::NewReceipt;
    }
    // Either this very print came before (sent twice), or the receipt is held already.
    QSqlQuery &seen = run(u"SELECT 1 FROM receipts WHERE id = ? UNION ALL SELECT 1 FROM reprints WHERE id = ?"_qs,
                          {id, id});
    const bool already = seen.next();
    seen.finish();
    if (already)
        return Stored::AlreadyThere;
    QSqlQuery &holder = run(u"SELECT id FROM receipts WHERE fingerprint = ?"_qs, {fingerprint});
    const QString original = holder.next() ? holder.value(0).toString() : QString();
    holder.finish();
    if (original.isEmpty())
        throw Error(u"票据记录 %1 无法记下票据 %2。"_qs.arg(m_location.display(), id));
    run(u"INSERT INTO reprints (id, receipt_id, printed_at, host, user_name) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"_qs,
        {id, original, printedAt, record.host, record.user}).finish();
    return Stored::Reprint;
}

void JournalDatabase::fillCharIndex()
{
    QSqlQuery read(database());
    read.setForwardOnly(true);
    exec(read, u"SELECT rowid, search_text FROM receipts"_qs);
    QSqlQuery insert(database());
    if (!insert.prepare(u"INSERT INTO receipts_chars (rowid, chars) VALUES (?, ?)"_qs))
        fail(u"INSERT INTO receipts_chars"_qs, insert);
    while (read.next()) {
        insert.bindValue(0, read.value(0));
        insert.bindValue(1, spacedCharacters(read.value(1).toString()));
        if (!insert.exec())
            fail(u"INSERT INTO receipts_chars"_qs, insert);
    }
    insert.finish();
    read.finish();
}

bool JournalDatabase::shortTextByIndex(const QString &text)
{
    if (!m_charIndex || text.isEmpty() || text.size() >= 3)
        return false;
    // The index's tokens are the letters and digits that Unicode 6.1 knows: a search holding
    // anything else reads the receipts.
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isLetterOrNumber(c) || QChar::unicodeVersion(c) > QChar::Unicode_6_1)
            return false;
    }
    QSqlQuery &last = run(u"SELECT coalesce(max(rowid), 0) FROM receipts"_qs, {});
    const qint64 receipts = last.next() ? last.value(0).toLongLong() : 0;
    last.finish();
    // Reading newest first fills a page of 50 after about 50 * receipts / hits receipts; the index
    // hands over every hit, to be read and put in order at a few times the cost of a receipt read.
    // A common text is quicker read, a rare one quicker looked up.
    const qint64 enough = qint64(std::sqrt(17.0 * double(receipts))) + 1;
    QSqlQuery &hits = run(u"SELECT count(*) FROM (SELECT 1 FROM receipts_chars WHERE receipts_chars MATCH ? "
                          "LIMIT ?)"_qs,
                          {phraseOf(spacedCharacters(text)), enough});
    const qint64 found = hits.next() ? hits.value(0).toLongLong() : enough;
    hits.finish();
    return found < enough;
}

QString JournalDatabase::whereClause(const JournalFilter &filter, QVariantList *values, bool byCharIndex) const
{
    QStringList conditions;
    if (filter.from.isValid()) {
        conditions << u"invoice_date >= ?"_qs;
        *values << filter.from.toString(DateFormat);
    }
    if (filter.to.isValid()) {
        conditions << u"invoice_date <= ?"_qs;
        *values << filter.to.toString(DateFormat);
    }
    const QString text = filter.text.trimmed().toLower();
    if (m_textIndex && text.size() >= 3) {
        // The index finds the candidates; instr() keeps the match exact.
        conditions << u"rowid IN (SELECT rowid FROM receipts_text WHERE receipts_text MATCH ?)"_qs;
        *values << phraseOf(text);
    }
    if (byCharIndex) {
        conditions << u"rowid IN (SELECT rowid FROM receipts_chars WHERE receipts_chars MATCH ?)"_qs;
        *values << phraseOf(spacedCharacters(text));
    }
    if (!text.isEmpty()) {
        conditions << (isPostgres() ? u"strpos(search_text, ?) > 0"_qs : u"instr(search_text, ?) > 0"_qs);
        *values << text;
    }
    if (filter.minTotal) {
        conditions << u"total_value >= ?"_qs;
        *values << *filter.minTotal;
    }
    if (filter.maxTotal) {
        conditions << u"total_value <= ?"_qs;
        *values << *filter.maxTotal;
    }
    return conditions.isEmpty() ? QString() : u" WHERE "_qs + conditions.join(u" AND "_qs);
}

QList<JournalRecord> JournalDatabase::readRecords(QSqlQuery &query)
{
    QList<JournalRecord> records;
    while (query.next()) {
        JournalRecord record;
        record.id = QUuid::fromString(query.value(0).toString());
        record.header.invoiceDate = QDate::fromString(query.value(1).toString(), DateFormat);
        record.header.category = query.value(2).toString();
        record.header.number = query.value(3).toString();
        record.header.customer = query.value(4).toString();
        record.header.address = query.value(5).toString();
        record.header.capitals = query.value(6).toString();
        record.header.issuer = query.value(7).toString();
        record.header.payee = query.value(8).toString();
        record.header.remark = query.value(9).toString();
        record.total = query.value(10).toString();
        record.printedAt = timeFrom(query.value(11));
        record.host = query.value(12).toString();
        record.user = query.value(13).toString();
        if (query.value(14).toString() == VoidState) {
            record.state = JournalRecord::State::Void;
            record.voidReason = query.value(15).toString();
            record.voidedAt = timeFrom(query.value(16));
        }
        records.append(record);
    }
    query.finish();
    readLines(records);
    return records;
}

void JournalDatabase::readLines(QList<JournalRecord> &records)
{
    if (records.isEmpty())
        return;
    QHash<QString, qsizetype> index;
    QVariantList ids;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString id = records[i].id.toString(QUuid::WithoutBraces);
        index.insert(id, i);
        ids << id;
    }
    QStringList marks(ids.size(), u"?"_qs);
    const QString in = marks.join(u", "_qs);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query,
         u"SELECT receipt_id, item, unit, quantity, price, amount FROM receipt_lines "
         "WHERE receipt_id IN (%1) ORDER BY receipt_id, line_no"_qs.arg(in),
         ids);
    while (query.next()) {
        JournalRecord &record = records[index.value(query.value(0).toString())];
        record.lines.append({query.value(1).toString(), query.value(2).toString(),
                             query.value(3).toString(), query.value(4).toString(),
                             query.value(5).toString()});
    }
    exec(query,
         u"SELECT receipt_id, count(*), max(printed_at) FROM reprints WHERE receipt_id IN (%1) "
         "GROUP BY receipt_id"_qs.arg(in),
         ids);
    while (query.next()) {
        JournalRecord &record = records[index.value(query.value(0).toString())];
        record.reprintCount = query.value(1).toInt();
        record.lastPrintedAt = timeFrom(query.value(2));
    }
    query.finish();
}

QList<JournalRecord> JournalDatabase::search(const JournalFilter &filter, int limit,
                                             const JournalRecord *after)
{
    ensureOpen();
    QVariantList values;
    QString where = whereClause(filter, &values, shortTextByIndex(filter.text.trimmed().toLower()));
    if (after) {
        const QString afterTime = timeText(after->printedAt);
        where += (where.isEmpty() ? u" WHERE "_qs : u" AND "_qs)
                 + u"(printed_at < ? OR (printed_at = ? AND id < ?))"_qs;
        values << afterTime << afterTime << after->id.toString(QUuid::WithoutBraces);
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query,
         u"SELECT %1 FROM receipts%2 ORDER BY printed_at DESC, id DESC LIMIT %3"_qs
             .arg(ReceiptColumns, where).arg(std::max(0, limit)),
         values);
    return readRecords(query);
}

JournalSummary JournalDatabase::summary(const JournalFilter &filter)
{
    ensureOpen();
    QVariantList values;
    QString where = whereClause(filter, &values, shortTextByIndex(filter.text.trimmed().toLower()));
    // A void receipt stays listed but counts in no sum.
    where += (where.isEmpty() ? u" WHERE "_qs : u" AND "_qs) + u"state <> ?"_qs;
    values << VoidState;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT count(*), coalesce(sum(total_value), 0) FROM receipts%1"_qs.arg(where), values);
    JournalSummary summary;
    if (query.next()) {
        summary.count = query.value(0).toLongLong();
        summary.sum = query.value(1).toDouble();
    }
    return summary;
}

std::optional<JournalRecord> JournalDatabase::receipt(const QString &id)
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT %1 FROM receipts WHERE id = ?"_qs.arg(ReceiptColumns), {id});
    const QList<JournalRecord> records = readRecords(query);
    if (records.isEmpty())
        return std::nullopt;
    return records.front();
}

QStringList JournalDatabase::customers(const QString &prefix, int limit)
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query,
         u"SELECT name FROM customers WHERE name >= ? AND name < ? ORDER BY name LIMIT %1"_qs.arg(limit),
         {prefix, prefix + RangeEnd});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::optional<QString> JournalDatabase::addressOf(const QString &customer)
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT address FROM customers WHERE name = ?"_qs, {customer.trimmed()});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

QStringList JournalDatabase::items(const QString &prefix, int limit)
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT name FROM items WHERE name >= ? AND name < ? ORDER BY name LIMIT %1"_qs.arg(limit),
         {prefix, prefix + RangeEnd});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::optional<std::pair<QString, QString>> JournalDatabase::itemDefaults(const QString &item)
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT unit, price FROM items WHERE name = ?"_qs, {item.trimmed()});
    if (!query.next())
        return std::nullopt;
    return std::make_pair(query.value(0).toString(), query.value(1).toString());
}

QString JournalDatabase::proposeNumber(const QString &printed)
{
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const QString now = timeText(QDateTime::currentDateTimeUtc());
    // The claim's primary key makes the choice: of two seats claiming the same number at the same
    // time, the database lets exactly one insert it and the other moves on.
    QString candidate = ReceiptNumber::next(printed);
    for (int tries = 0; tries < 100000 && !candidate.isEmpty(); ++tries, candidate = ReceiptNumber::next(candidate)) {
        exec(query, u"SELECT 1 FROM receipts WHERE number = ? LIMIT 1"_qs, {candidate});
        const bool held = query.next();
        query.finish();
        if (held)
            continue;
        exec(query, u"INSERT INTO number_claims (number, seat, claimed_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"_qs,
             {candidate, m_seat, now});
        if (query.numRowsAffected() == 1)
            return candidate;
        exec(query, u"SELECT seat FROM number_claims WHERE number = ?"_qs, {candidate});
        const bool mine = query.next() && query.value(0).toString() == m_seat;
        query.finish();
        if (mine)
            return candidate;
    }
    return {};
}

bool JournalDatabase::numberHeldByOther(const QString &number, const QString &fingerprint)
{
    if (number.trimmed().isEmpty())
        return false;
    ensureOpen();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT 1 FROM receipts WHERE number = ? AND fingerprint <> ? LIMIT 1"_qs,
         {number, fingerprint});
    return query.next();
}

JournalRecord JournalDatabase::voidReceipt(const QString &numberOrId, const QString &reason)
{
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw Error(u"作废票据须写明原因。"_qs);
    const QString key = numberOrId.trimmed();
    if (key.isEmpty())
        throw Error(u"没有指明要作废的票据（发票号码或记录的 id）。"_qs);
    ensureOpen();
    QStringList open;
    QStringList voided;
    QSqlQuery query(database());
    begin(query);
    try {
        // An id names one receipt; a number may be held by more than one (the operator can
        // print a number twice), and then the id must say which.
        exec(query, u"SELECT id, state FROM receipts WHERE id = ? OR number = ? ORDER BY printed_at"_qs,
             {key.toLower(), key});
        while (query.next())
            (query.value(1).toString() == VoidState ? voided : open) << query.value(0).toString();
        query.finish();
        if (open.isEmpty() && voided.isEmpty())
            throw Error(u"票据记录 %1 中没有发票号码或 id 为“%2”的票据。"_qs.arg(m_location.display(), key));
        if (open.isEmpty())
            throw Error(u"票据“%1”已经作废。"_qs.arg(key));
        if (open.size() > 1) {
            throw Error(u"发票号码“%1”有 %2 张未作废的票据，请用 id 指明作废哪一张：%3"_qs
                            .arg(key).arg(open.size()).arg(open.join(u"、"_qs)));
        }
        exec(query, u"UPDATE receipts SET state = ?, void_reason = ?, voided_at = ? WHERE id = ? AND state <> ?"_qs,
             {VoidState, why, timeText(QDateTime::currentDateTimeUtc()), open.front(), VoidState});
        query.finish();
        commit(query);
    } catch (...) {
        query.finish();
        rollback();
        throw;
    }
    const std::optional<JournalRecord> record = receipt(open.front());
    if (!record)
        throw Error(u"票据记录 %1 无法作废票据“%2”。"_qs.arg(m_location.display(), key));
    return *record;
}

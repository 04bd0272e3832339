#include "journaldatabase.h"

#include "journalschema.h"
#include "scannednumbers.h"
#include "receiptnumber.h"

#include "core/error.h"

#include <QAtomicInteger>
#include <QDir>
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

// This program writes ISO 8601 in UTC with milliseconds; another program or an older version may
// write "2024-01-05 10:00:00", without milliseconds or with an offset. A time without an offset is UTC.
QDateTime timeFrom(const QVariant &value)
{
    QString text = value.toString().trimmed();
    if (text.size() > 10 && text[10] == u' ')
        text[10] = u'T';
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return time;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toUTC();
}

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// The receipt columns a list reads, in the order readRecords() takes them.
const QString ReceiptColumns = QStringLiteral(
    "id, invoice_date, category, number, customer, address, capitals, issuer, payee, remark, total, "
    "printed_at, host, user_name, state, void_reason, voided_at");
// The same from a journal of the first version, read as it is (reading never writes): its
// receipts were all issued.
const QString EarlierReceiptColumns = QStringLiteral(
    "id, invoice_date, category, number, customer, address, capitals, issuer, payee, remark, total, "
    "printed_at, host, user_name, 'issued' AS state, '' AS void_reason, '' AS voided_at");

const QString IssuedState = QStringLiteral("issued");
const QString VoidState = QStringLiteral("void");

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

qsizetype characterCount(const QString &text)
{
    return text.toUcs4().size();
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

QStringList JournalDatabase::files() const
{
    if (isPostgres())
        return {};
    return {m_location.path, m_location.path + u"-wal"_qs, m_location.path + u"-shm"_qs};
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
    m_writable = false;
    m_standIn = false;
}

void JournalDatabase::ensureOpen(Access access)
{
    // The empty stand-in answers only until the journal is made (by the writer's thread, or by
    // another program or seat): then the journal itself is read.
    if (m_standIn && isOpen()) {
        bool appeared = false;
        try {
            appeared = journalAppeared();
        } catch (...) {
            close();
            throw;
        }
        if (appeared)
            close();
    }
    if (isOpen() && (access == Access::Read || m_writable))
        return;
    open(access);
}

bool JournalDatabase::journalAppeared()
{
    if (!isPostgres())
        return QFileInfo::exists(m_location.path);
    QSqlQuery query(database());
    // A server that went away is told, not taken for a journal that is still empty.
    exec(query, u"SELECT to_regclass('journal_meta') IS NOT NULL"_qs);
    return query.next() && query.value(0).toBool();
}

bool JournalDatabase::serverStandIn()
{
    ensureOpen();
    return m_standIn && isPostgres();
}

void JournalDatabase::open(Access access)
{
    if (isOpen() && (access == Access::Read || m_writable))
        return;
    close();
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
        db.setConnectOptions(m_location.connectOptions(m_connectTimeout));
        openConnection(db);
        try {
            QSqlQuery query(db);
            // "already exists, skipping" on every start is no news.
            exec(query, u"SET client_min_messages TO warning"_qs);
            if (access == Access::Read && !journalAppeared()) {
                // Nothing issued to this database yet (or it holds something else): reading
                // makes nothing, and answers as an empty journal.
                m_standIn = true;
                m_writable = false;
                return;
            }
            createSchema();
        } catch (...) {
            db.close();
            throw;
        }
        m_writable = true;
        return;
    }
    if (!QFileInfo::exists(m_location.path)) {
        if (access == Access::Read) {
            // Nothing issued yet: an empty journal in memory answers, and no file is made for it.
            db.setDatabaseName(u":memory:"_qs);
            db.setConnectOptions({});
            openConnection(db);
            try {
                createSchema();
            } catch (...) {
                db.close();
                throw;
            }
            m_writable = false;
            m_standIn = true;
            return;
        }
        createFile();
    }
    requireSqliteFile();
    db.setDatabaseName(m_location.path);
    db.setConnectOptions(access == Access::Read ? u"QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"_qs
                                                : u"QSQLITE_BUSY_TIMEOUT=5000"_qs);
    openConnection(db);
    try {
        // Nothing is written before the file has shown itself a journal.
        const JournalSchema::FileState state = JournalSchema::inspect(db, m_location.display(), SchemaVersion);
        QSqlQuery query(db);
        if (access == Access::Read) {
            // A journal of the first version is read as it is; it gains its receipts' states when
            // first written to.
            exec(query, u"SELECT count(*) FROM pragma_table_info('receipts') WHERE name = 'state'"_qs);
            m_hasState = query.next() && query.value(0).toInt() > 0;
            exec(query, u"SELECT count(*) FROM sqlite_master WHERE name = 'receipts_text'"_qs);
            m_textIndex = query.next() && query.value(0).toInt() > 0;
            exec(query, u"SELECT count(*) FROM sqlite_master WHERE name = 'receipts_chars'"_qs);
            m_charIndex = query.next() && query.value(0).toInt() > 0;
            query.finish();
            m_writable = false;
            return;
        }
        if (state == JournalSchema::FileState::EarlierJournal)
            exec(query, u"PRAGMA application_id = %1"_qs.arg(JournalSchema::ApplicationId));
        // A print that was journaled stays journaled through a crash or a power cut.
        exec(query, u"PRAGMA journal_mode=WAL"_qs);
        exec(query, u"PRAGMA synchronous=FULL"_qs);
        createSchema();
    } catch (...) {
        close();
        throw;
    }
    m_writable = true;
}

QString JournalDatabase::receiptColumns() const
{
    return m_hasState ? ReceiptColumns : EarlierReceiptColumns;
}

void JournalDatabase::openConnection(QSqlDatabase &db)
{
    if (!db.open()) {
        const QString message = db.lastError().text();
        db.close();
        throw Error(u"无法打开票据记录 %1：%2"_qs.arg(m_location.display(), message));
    }
}

void JournalDatabase::requireSqliteFile() const
{
    // Never hand SQLite a file that is something else: it would be turned into a database.
    const QFileInfo info(m_location.path);
    QFile file(m_location.path);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly) || file.read(magic.size()) != magic) {
        throw Error(u"%1 不是票据记录文件（不是 SQLite 数据库），程序不会改动它。请移走或改名后再试。"_qs
                        .arg(m_location.display()));
    }
}

void JournalDatabase::createFile()
{
    // Made whole under a name of its own, then put in place only where nothing is yet: an existing
    // file of that name, made meanwhile, is never replaced.
    const QFileInfo target(m_location.path);
    const QString temporary = target.dir().filePath(u".%1.new-%2"_qs.arg(target.fileName(), m_name));
    QFile::remove(temporary);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, m_name + u"-new"_qs);
        db.setDatabaseName(temporary);
        try {
            if (!db.open())
                throw Error(u"无法建立票据记录 %1：%2"_qs.arg(m_location.display(), db.lastError().text()));
            QSqlQuery query(db);
            if (!query.exec(u"PRAGMA application_id = %1"_qs.arg(JournalSchema::ApplicationId)))
                throw Error(u"无法建立票据记录 %1：%2"_qs.arg(m_location.display(), query.lastError().text()));
            if (!query.exec(u"BEGIN"_qs))
                throw Error(u"无法建立票据记录 %1：%2"_qs.arg(m_location.display(), query.lastError().text()));
            const QStringList statements = JournalSchema::statements(false)
                                           + QStringList{JournalSchema::trigramIndexStatement(),
                                                         JournalSchema::characterIndexStatement()};
            for (const QString &statement : statements) {
                // The text indexes only where this SQLite has FTS5; searches read the receipts otherwise.
                if (!query.exec(statement) && !statement.contains(u"fts5"_qs))
                    throw Error(u"无法建立票据记录 %1：%2"_qs.arg(m_location.display(), query.lastError().text()));
            }
            if (!query.exec(u"INSERT INTO journal_meta (key, value) VALUES ('schema_version', '%1')"_qs.arg(SchemaVersion))
                || !query.exec(u"COMMIT"_qs))
                throw Error(u"无法建立票据记录 %1：%2"_qs.arg(m_location.display(), query.lastError().text()));
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name + u"-new"_qs);
            QFile::remove(temporary);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name + u"-new"_qs);
    QFile made(temporary);
    if (!made.rename(m_location.path)) {
        const QString reason = made.errorString();
        QFile::remove(temporary);
        if (!QFileInfo::exists(m_location.path))
            throw Error(u"无法建立票据记录 %1：%2"_qs.arg(m_location.display(), reason));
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
        for (const QString &statement : JournalSchema::statements(isPostgres()))
            exec(query, statement);
        if (isPostgres())
            createServerTextIndexes(query);
        // A trigram index answers a search for three or more characters without reading every
        // receipt; where SQLite lacks it, searches read the receipts instead.
        m_textIndex = !isPostgres() && query.exec(JournalSchema::trigramIndexStatement());
        // Shorter searches go through an index of single characters (letters and digits; the
        // tokenizer leaves out the rest), made for the receipts already there when it is new.
        m_charIndex = false;
        if (m_textIndex) {
            exec(query, u"SELECT count(*) FROM sqlite_master WHERE name = 'receipts_chars'"_qs);
            const bool existed = query.next() && query.value(0).toInt() > 0;
            query.finish();
            m_charIndex = query.exec(JournalSchema::characterIndexStatement());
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
        m_hasState = true;
    } catch (...) {
        rollback();
        throw;
    }
}

void JournalDatabase::upgradeSchema(QSqlQuery &query)
{
    // Version 1 had no state: every receipt it holds was issued, which the columns' defaults say.
    for (const auto &[name, definition] : JournalSchema::laterReceiptColumns(isPostgres())) {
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

void JournalDatabase::createServerTextIndexes(QSqlQuery &query)
{
    m_notices.clear();
    // pg_trgm (postgresql-contrib; trusted, so the journal's owner may add it) answers searches
    // of three or more characters from a GIN index. Where it may not be added, searches read
    // every receipt, and the operator is told why.
    exec(query, u"SAVEPOINT text_index"_qs);
    m_serverTrigrams = query.exec(u"CREATE EXTENSION IF NOT EXISTS pg_trgm"_qs);
    if (!m_serverTrigrams) {
        const QString reason = query.lastError().databaseText();
        exec(query, u"ROLLBACK TO SAVEPOINT text_index"_qs);
        m_notices << u"共享票据记录 %1 不能使用 PostgreSQL 的 pg_trgm 扩展（%2），按文字查找会逐张读取票据，"
                     "票据多时较慢。请让数据库管理员安装 postgresql-contrib 并在该数据库中执行 "
                     "CREATE EXTENSION pg_trgm。"_qs.arg(m_location.display(), reason.trimmed());
    } else {
        exec(query, u"RELEASE SAVEPOINT text_index"_qs);
        exec(query, u"CREATE INDEX IF NOT EXISTS receipts_search_trgm ON receipts USING gin (search_text gin_trgm_ops)"_qs);
        // pg_trgm makes trigrams of the letters the database's character type knows: in the C
        // locale Chinese has none, and the index cannot help.
        exec(query, u"SELECT coalesce(array_length(show_trgm('张三丰'), 1), 0), current_setting('lc_ctype')"_qs);
        if (query.next() && query.value(0).toInt() == 0) {
            m_notices << u"共享票据记录 %1 的数据库区域设置（LC_CTYPE=%2）不能为中文建立索引，按中文查找会逐张读取票据。"
                         "请用 UTF-8 区域设置建立数据库（例如 initdb --locale=C.UTF-8）。"_qs
                             .arg(m_location.display(), query.value(1).toString());
        }
        query.finish();
    }
    // One or two characters are no trigram: the receipt's characters as an array, in a GIN index
    // of their own, find the receipts holding all of them; strpos() keeps the match exact.
    exec(query, u"CREATE INDEX IF NOT EXISTS receipts_search_chars ON receipts "
                "USING gin (regexp_split_to_array(search_text, ''))"_qs);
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
    ensureOpen(Access::Write);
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
    ensureOpen(Access::Write);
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
    if (!m_charIndex || text.isEmpty() || characterCount(text) >= 3)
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
    // The text's conditions are gathered apart: a receipt whose number a scanned text carries as
    // a whole word matches it as well.
    const qsizetype textStart = conditions.size();
    // Trigrams are of characters: 𠮷野 is two, though three UTF-16 units.
    if (m_textIndex && characterCount(text) >= 3) {
        // The index finds the candidates; instr() keeps the match exact.
        conditions << u"rowid IN (SELECT rowid FROM receipts_text WHERE receipts_text MATCH ?)"_qs;
        *values << phraseOf(text);
    }
    if (isPostgres() && !text.isEmpty()) {
        const qsizetype characters = characterCount(text);
        if (m_serverTrigrams && characters >= 3) {
            QString pattern = text;
            pattern.replace(u"\\"_qs, u"\\\\"_qs).replace(u"%"_qs, u"\\%"_qs).replace(u"_"_qs, u"\\_"_qs);
            conditions << u"search_text LIKE ?"_qs;
            *values << u'%' + pattern + u'%';
        } else if (characters < 3) {
            QStringList elements;
            for (const char32_t c : text.toUcs4()) {
                QString element = QString::fromUcs4(&c, 1);
                element.replace(u"\\"_qs, u"\\\\"_qs).replace(u"\""_qs, u"\\\""_qs);
                elements << u'"' + element + u'"';
            }
            conditions << u"regexp_split_to_array(search_text, '') @> CAST(? AS text[])"_qs;
            *values << u'{' + elements.join(u',') + u'}';
        }
    }
    if (byCharIndex) {
        conditions << u"rowid IN (SELECT rowid FROM receipts_chars WHERE receipts_chars MATCH ?)"_qs;
        *values << phraseOf(spacedCharacters(text));
    }
    if (!text.isEmpty()) {
        conditions << (isPostgres() ? u"strpos(search_text, ?) > 0"_qs : u"instr(search_text, ?) > 0"_qs);
        *values << text;
    }
    const QStringList scanned = ScannedNumbers::candidates(filter.text);
    if (!scanned.isEmpty()) {
        const QStringList textConditions = conditions.mid(textStart);
        conditions.resize(textStart);
        conditions << u"((%1) OR number IN (%2))"_qs.arg(textConditions.join(u" AND "_qs),
                                                         QStringList(scanned.size(), u"?"_qs).join(u", "_qs));
        for (const QString &number : scanned)
            *values << number;
    }
    if (!filter.numbers.isEmpty()) {
        conditions << u"number IN (%1)"_qs.arg(QStringList(filter.numbers.size(), u"?"_qs).join(u", "_qs));
        for (const QString &number : filter.numbers)
            *values << number;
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

JournalRecord JournalDatabase::recordAt(const QSqlQuery &query)
{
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
    record.storedId = query.value(0).toString();
    record.storedPrintedAt = query.value(11).toString();
    record.printedAt = timeFrom(query.value(11));
    record.host = query.value(12).toString();
    record.user = query.value(13).toString();
    if (query.value(14).toString() == VoidState) {
        record.state = JournalRecord::State::Void;
        record.voidReason = query.value(15).toString();
        record.voidedAt = timeFrom(query.value(16));
    }
    return record;
}

QList<JournalRecord> JournalDatabase::readRecords(QSqlQuery &query)
{
    QList<JournalRecord> records;
    while (query.next())
        records.append(recordAt(query));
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
        const QString id = records[i].storedId.isNull() ? records[i].id.toString(QUuid::WithoutBraces)
                                                        : records[i].storedId;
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
    if (serverStandIn())
        return {};
    QVariantList values;
    QString where = whereClause(filter, &values, shortTextByIndex(filter.text.trimmed().toLower()));
    if (after) {
        const bool stored = !after->storedId.isNull();
        const QString afterTime = stored ? after->storedPrintedAt : timeText(after->printedAt);
        where += (where.isEmpty() ? u" WHERE "_qs : u" AND "_qs)
                 + u"(printed_at < ? OR (printed_at = ? AND id < ?))"_qs;
        values << afterTime << afterTime << (stored ? after->storedId : after->id.toString(QUuid::WithoutBraces));
    }
    // PostgreSQL would walk the print-time index backwards until a page of matches turns up, and
    // for a rare text or an old date that is every receipt: a search or a date range is found
    // through its own indexes first (OFFSET 0 keeps the planner from merging the two), and only
    // its hits are put in order. An unfiltered list keeps the walk, which is what it wants.
    const bool filtered = !filter.text.trimmed().isEmpty() || filter.from.isValid() || filter.to.isValid();
    const QString from = isPostgres() && filtered
                             ? u"(SELECT %1 FROM receipts%2 OFFSET 0) AS hits"_qs.arg(receiptColumns(), where)
                             : u"receipts"_qs + where;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query,
         u"SELECT %1 FROM %2 ORDER BY printed_at DESC, id DESC LIMIT %3"_qs
             .arg(receiptColumns(), from).arg(std::max(0, limit)),
         values);
    return readRecords(query);
}

QList<JournalRecord> JournalDatabase::searchSorted(const JournalFilter &filter, const JournalOrder &order,
                                                   int limit, int offset)
{
    ensureOpen();
    QVariantList values;
    const QString where = whereClause(filter, &values, shortTextByIndex(filter.text.trimmed().toLower()));
    QString key;
    switch (order.key) {
    case JournalOrder::Key::PrintTime: key = u"printed_at"_qs; break;
    case JournalOrder::Key::InvoiceDate: key = u"invoice_date"_qs; break;
    case JournalOrder::Key::Number: key = u"number"_qs; break;
    case JournalOrder::Key::Customer: key = u"customer"_qs; break;
    case JournalOrder::Key::FirstItem:
        // A receipt without lines has no first item: as an empty one it sorts first on SQLite and
        // PostgreSQL alike, where NULL would sort first on one and last on the other.
        key = u"COALESCE((SELECT item FROM receipt_lines WHERE receipt_id = receipts.id ORDER BY line_no LIMIT 1), '')"_qs;
        break;
    case JournalOrder::Key::Total: key = u"total_value"_qs; break;
    case JournalOrder::Key::Reprints:
        key = u"(SELECT count(*) FROM reprints WHERE receipt_id = receipts.id)"_qs;
        break;
    case JournalOrder::Key::State: key = m_hasState ? u"state"_qs : u"'issued'"_qs; break;
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query,
         u"SELECT %1 FROM receipts%2 ORDER BY %3 %4, printed_at DESC, id DESC LIMIT %5 OFFSET %6"_qs
             .arg(receiptColumns(), where, key, order.ascending ? u"ASC"_qs : u"DESC"_qs)
             .arg(std::max(0, limit))
             .arg(std::max(0, offset)),
         values);
    return readRecords(query);
}

qint64 JournalDatabase::forEach(const JournalFilter &filter,
                                const std::function<void(const JournalRecord &)> &take)
{
    constexpr int PageSize = 500;
    if (serverStandIn())
        return 0;
    qint64 count = 0;
    if (!isPostgres()) {
        // One statement for the whole list: the text search runs once, not once a page, and the
        // rows come in the order of their stored keys, each once.
        QVariantList values;
        const QString where = whereClause(filter, &values, shortTextByIndex(filter.text.trimmed().toLower()));
        QSqlQuery query(database());
        query.setForwardOnly(true);
        exec(query, u"SELECT %1 FROM receipts%2 ORDER BY printed_at DESC, id DESC"_qs.arg(receiptColumns(), where),
             values);
        QList<JournalRecord> batch;
        const auto hand = [&] {
            readLines(batch);
            for (const JournalRecord &record : std::as_const(batch))
                take(record);
            count += batch.size();
            batch.clear();
        };
        while (query.next()) {
            batch.append(recordAt(query));
            if (batch.size() == PageSize)
                hand();
        }
        if (query.lastError().isValid())
            fail(u"SELECT receipts"_qs, query);
        query.finish();
        hand();
        return count;
    }
    // PostgreSQL would hand the whole result over at once: page by the stored keys instead.
    QList<JournalRecord> page = search(filter, PageSize);
    while (!page.isEmpty()) {
        for (const JournalRecord &record : page)
            take(record);
        count += page.size();
        if (page.size() < PageSize)
            break;
        const JournalRecord last = page.last();
        page = search(filter, PageSize, &last);
        // Each page starts strictly after the last key of the one before (the columns compare
        // byte by byte); anything else would list the same receipts for ever.
        if (!page.isEmpty()
            && (page.front().storedPrintedAt.toUtf8() > last.storedPrintedAt.toUtf8()
                || (page.front().storedPrintedAt == last.storedPrintedAt
                    && page.front().storedId.toUtf8() >= last.storedId.toUtf8()))) {
            throw Error(u"票据记录 %1 的排列有误（%2 之后又从 %3 开始），列表到此为止。"_qs
                            .arg(m_location.display(), last.storedId, page.front().storedId));
        }
    }
    return count;
}

JournalSummary JournalDatabase::summary(const JournalFilter &filter)
{
    if (serverStandIn())
        return {};
    QVariantList values;
    QString where = whereClause(filter, &values, shortTextByIndex(filter.text.trimmed().toLower()));
    // A void receipt stays listed but counts in no sum.
    if (m_hasState) {
        where += (where.isEmpty() ? u" WHERE "_qs : u" AND "_qs) + u"state <> ?"_qs;
        values << VoidState;
    }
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
    if (serverStandIn())
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT %1 FROM receipts WHERE id = ?"_qs.arg(receiptColumns()), {id});
    const QList<JournalRecord> records = readRecords(query);
    if (records.isEmpty())
        return std::nullopt;
    return records.front();
}

QStringList JournalDatabase::customers(const QString &prefix, int limit)
{
    if (serverStandIn())
        return {};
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
    if (serverStandIn())
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT address FROM customers WHERE name = ?"_qs, {customer.trimmed()});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

QStringList JournalDatabase::items(const QString &prefix, int limit)
{
    if (serverStandIn())
        return {};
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
    if (serverStandIn())
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    exec(query, u"SELECT unit, price FROM items WHERE name = ?"_qs, {item.trimmed()});
    if (!query.next())
        return std::nullopt;
    return std::make_pair(query.value(0).toString(), query.value(1).toString());
}

QString JournalDatabase::proposeNumber(const QString &printed)
{
    // Before the first receipt is issued there is no journal file, nothing to claim against and
    // nothing to make one for.
    if (!isPostgres() && !QFileInfo::exists(m_location.path))
        return ReceiptNumber::next(printed);
    // A shared journal is made for the claim: seats proposing at once must not get the same one.
    ensureOpen(Access::Write);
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
    if (serverStandIn())
        return false;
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
    if (isPostgres() && serverStandIn())
        throw Error(u"票据记录 %1 中没有发票号码或 id 为“%2”的票据。"_qs.arg(m_location.display(), key));
    ensureOpen(Access::Write);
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

/*
 * Reads the receipt join into memory and gives it to the report as a Dataset. open() runs
 * queryText() with a ReadDeadline installed, which can interrupt SQLite. It finds each of
 * ReceiptFields' names among the result columns and copies every row, converting the number fields
 * through numberValue(). The rows replace the held rows only when the whole read succeeds; any
 * failure throws and leaves the dataset closed and empty. value() then answers from the held rows.
 */
#include "receiptdataset.h"

#include "storeconnection.h"
#include "storeerror.h"

#include "core/numbertext.h"
#include "core/receiptfields.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>
#include <cmath>

namespace {

// The fields that hold numbers as text become numbers, so the report formats them with numeric
// formats.
QVariant numberValue(const QString &field, const QVariant &stored)
{
    // A NULL, such as an unwritten 开票单位, stays NULL rather than becoming a number.
    if (!ReceiptFields::isNumber(field) || stored.isNull())
        return stored;
    long double number = 0;
    // Beyond a double ("1e400") the number would print as "inf": it stays the text typed.
    if (NumberText::tryParse(stored.toString(), &number) && std::isfinite(double(number)))
        return double(number);
    return stored; // not a number: the report prints it as its text
}

// Interrupts SQLite once the deadline has passed, also inside a single step that produces no row
// (a view changed behind the program's back can recurse without end). Uninstalled with the object.
class ReadDeadline
{
public:
    ReadDeadline(const QSqlDatabase &db, int milliseconds)
        : m_deadline(milliseconds)
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        // The driver hands out a sqlite3* only for Qt's SQLite driver. With any other handle no
        // interrupt is installed, and only the hasExpired() checks in open() apply.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(handle.constData());
        // SQLite calls check() every 10000 virtual machine instructions. A nonzero return makes it
        // abandon the running statement.
        if (m_db)
            sqlite3_progress_handler(m_db, 10000, &ReadDeadline::check, this);
    }
    ~ReadDeadline()
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    ReadDeadline(const ReadDeadline &) = delete;
    ReadDeadline &operator=(const ReadDeadline &) = delete;

    bool hasExpired() const { return m_deadline.hasExpired(); }

private:
    static int check(void *self) { return static_cast<ReadDeadline *>(self)->hasExpired() ? 1 : 0; }

    QDeadlineTimer m_deadline;
    sqlite3 *m_db = nullptr;
};

} // namespace

ReceiptDataset::ReceiptDataset(StoreConnection &connection)
    : m_connection(connection)
{
}

QString ReceiptDataset::queryText()
{
    return u"select a.*,b.* from xm as a,fp as b"_qs;
}

QVariant ReceiptDataset::reportValue(const QString &field, const QVariant &stored)
{
    return numberValue(field, stored);
}

QString ReceiptDataset::name() const
{
    return ReceiptFields::datasetName();
}

QStringList ReceiptDataset::fieldNames() const
{
    return ReceiptFields::names();
}

void ReceiptDataset::open()
{
    // Closed first, so a read that throws leaves no rows from an earlier read.
    close();
    m_connection.ensureOpen();
    const QString path = m_connection.databasePath();
    QList<QVariantList> rows;
    {
        // Scoped to this block, so the progress handler is removed before the rows are kept.
        const ReadDeadline deadline(m_connection.database(), m_timeLimitMs);
        const auto tooLong = [&] {
            return Error(u"读取票据数据库 %1 超过了 %2 秒，已停止。请检查表 fp 和 xm 是否被其他程序改动。"_qs
                             .arg(path).arg(m_timeLimitMs / 1000.0));
        };
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        if (!query.exec(queryText())) {
            // An interrupted statement fails like any SQL error. Checking the deadline first
            // reports it as the time limit instead.
            if (deadline.hasExpired())
                throw tooLong();
            throw StoreError::fromSql(path, StoreError::Action::Read, query.lastError(),
                                      m_connection.busyTimeout());
        }
        const QStringList fields = ReceiptFields::names();
        const QSqlRecord record = query.record();
        // Columns are found by name, so value()'s field index follows ReceiptFields::names()
        // whatever order "a.*,b.*" produces.
        QList<int> columns;
        for (const QString &field : fields) {
            const int column = record.indexOf(field);
            if (column < 0) {
                throw Error(u"票据数据库 %1 的查询结果缺少字段“%2”。请检查表 fp 和 xm 的列。"_qs
                                .arg(path, field));
            }
            columns << column;
        }
        while (query.next()) {
            // Checked before appending, so at most MaxRows rows are held. The next row throws.
            if (rows.size() >= MaxRows) {
                throw Error(u"票据数据库 %1 的查询结果超过 %2 行，已停止读取。一张票据不会有这么多行；请检查表 fp 和 xm。"_qs
                                .arg(path).arg(MaxRows));
            }
            QVariantList row;
            row.reserve(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                row << numberValue(fields[i], query.value(columns[i]));
            rows << row;
        }
        // After an interrupt next() simply returns false, so the loop's end alone does not tell a
        // complete read from a stopped one.
        if (deadline.hasExpired())
            throw tooLong();
        if (query.lastError().isValid())
            throw StoreError::fromSql(path, StoreError::Action::Read, query.lastError(),
                                      m_connection.busyTimeout());
    }
    m_rows = std::move(rows);
    m_open = true;
}

void ReceiptDataset::close()
{
    m_rows.clear();
    m_open = false;
}

bool ReceiptDataset::isOpen() const
{
    return m_open;
}

int ReceiptDataset::rowCount() const
{
    return int(m_rows.size());
}

QVariant ReceiptDataset::value(int row, int field) const
{
    // Out-of-range rows or fields, and every row while closed, give a null QVariant.
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size())
        return {};
    return m_rows[row][field];
}

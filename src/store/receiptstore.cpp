#include "receiptstore.h"

#include "receiptdataset.h"
#include "receiptstatements.h"
#include "storeconnection.h"
#include "storeerror.h"
#include "core/itemgrid.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

struct ReceiptStore::Private
{
    explicit Private(QString path)
        : connection(std::move(path))
        , dataset(connection)
    {
    }

    StoreConnection connection;
    ReceiptDataset dataset;
};

namespace {

// Rolls the open transaction back unless it was committed, so an exception anywhere between
// "begin" and "commit" leaves the stored receipt as it was.
class Transaction
{
public:
    Transaction(StoreConnection &connection, QSqlQuery &statement)
        : m_connection(connection)
        , m_statement(statement)
    {
        m_connection.beginTransaction(m_statement);
    }

    ~Transaction() { m_connection.rollbackTransaction(m_statement); }

    void commit() { m_connection.commitTransaction(m_statement); }

private:
    StoreConnection &m_connection;
    QSqlQuery &m_statement;
};

} // namespace

ReceiptStore::ReceiptStore(QString databasePath)
    : d(std::make_unique<Private>(std::move(databasePath)))
{
}

ReceiptStore::~ReceiptStore() = default;

QString ReceiptStore::databasePath() const
{
    return d->connection.databasePath();
}

void ReceiptStore::setBusyTimeout(int milliseconds)
{
    d->connection.setBusyTimeout(milliseconds);
}

void ReceiptStore::open()
{
    d->connection.open();
}

bool ReceiptStore::isOpen() const
{
    return d->connection.isOpen();
}

void ReceiptStore::replaceReceipt(const ReceiptHeader &header, const ItemGrid &grid)
{
    d->connection.ensureOpen();
    try {
        QSqlQuery statement(d->connection.database());
        Transaction transaction(d->connection, statement);
        d->connection.execute(statement, ReceiptStatements::deleteHeaders());
        d->connection.execute(statement, ReceiptStatements::deleteItems());
        SaveInvoice(statement, header, grid);
        transaction.commit();
    } catch (...) {
        // Start the next print on a fresh connection: SQLite keeps a connection read-only once it
        // had to open the file that way (a read-only file or folder), so without this the print
        // would keep failing after the operator has put the permissions right.
        d->connection.close();
        throw;
    }
}

void ReceiptStore::SaveInvoice(QSqlQuery &statement, const ReceiptHeader &header, const ItemGrid &grid)
{
    for (const QString &text : ReceiptStatements::saveInvoiceStatements(header, grid)) {
        // SQLite ends a statement text at a NUL character, so such a value cannot travel in a
        // literal; say so instead of letting a cut-off statement fail with a puzzling message.
        // Throwing here rolls back the deletes as well.
        if (text.contains(QChar(0))) {
            throw Error(u"票据中有内容含有空字符（U+0000），无法保存到 %1。请删除该字符后再试；数据库中原有的票据保持不变。"_qs
                            .arg(d->connection.databasePath()));
        }
        // A lone surrogate (possible in JSON input) is no character at all; SQLite turns the
        // statement down with a message that blames the tables.
        if (!QStringView(text).isValidUtf16()) {
            throw Error(u"票据中有内容含有无效的字符（不成对的 UTF-16 代理项），无法保存到 %1。请删除该字符后再试；数据库中原有的票据保持不变。"_qs
                            .arg(d->connection.databasePath()));
        }
        d->connection.execute(statement, text);
    }
}

void ReceiptStore::setReadTimeLimit(int milliseconds)
{
    d->dataset.setTimeLimit(milliseconds);
}

void ReceiptStore::setStatementHook(std::function<void(const QString &)> hook)
{
    d->connection.setStatementHook(std::move(hook));
}

report::Dataset &ReceiptStore::dataset()
{
    return d->dataset;
}

void ReceiptStore::readReceipt(ReceiptHeader *header, ItemGrid *grid)
{
    d->connection.ensureOpen();
    QSqlQuery query(d->connection.database());
    query.setForwardOnly(true);
    // Read here, not through StoreConnection::execute, which finishes a statement once it ran.
    const auto read = [this, &query](const QString &statement) {
        if (!query.exec(statement))
            throw StoreError::fromSql(d->connection.databasePath(), StoreError::Action::Read, query.lastError(),
                                      d->connection.busyTimeout());
    };
    read(u"select 开票时间, 行业分类, 发票号码, 顾客名称, 地址, 大写金额, 开票人, 收款人, 备注 from fp"_qs);
    if (!query.next())
        throw Error(u"数据库 %1 中没有票据。"_qs.arg(d->connection.databasePath()));
    const QString dateText = query.value(0).toString();
    QDate date = QLocale().toDate(dateText, QLocale::ShortFormat);
    // A two-digit year in the short form reads as 19xx.
    if (date.isValid() && date.year() < 1950)
        date = date.addYears(100);
    if (!date.isValid())
        date = QDate::fromString(dateText, Qt::ISODate);
    header->invoiceDate = date;
    header->category = query.value(1).toString();
    header->number = query.value(2).toString();
    header->customer = query.value(3).toString();
    header->address = query.value(4).toString();
    header->capitals = query.value(5).toString();
    header->issuer = query.value(6).toString();
    header->payee = query.value(7).toString();
    header->remark = query.value(8).toString();
    query.finish();
    grid->reset();
    read(u"select 项目, 单位, 数量, 单价, 金额 from xm order by 编号"_qs);
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow && query.next(); ++row) {
        for (int column = ItemGrid::ItemColumn; column <= ItemGrid::AmountColumn; ++column)
            grid->setCell(column, row, query.value(column).toString());
    }
    query.finish();
}

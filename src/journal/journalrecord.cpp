/*
 * Builds journal records from the receipt on screen, copies them as new prints, and turns them to
 * and from JSON and a content hash. Two tables of member pointers, TextFields and LineFields, give
 * header and line fields one fixed order that fingerprint, toJson and fromJson all walk, so the
 * three stay in step. JSON keys are ReceiptFields' column names, and times are written in UTC with
 * milliseconds. JournalSeat supplies the host and login name that each new print carries.
 */
#include "journalrecord.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/numbertext.h"
#include "core/receiptfields.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QLocale>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

QChar decimalSeparator()
{
    // A locale decimal point longer than one character falls back to '.'.
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 ? point.front() : QChar(u'.');
}

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Header fields in stored order, under their column names.
struct HeaderField
{
    ReceiptFields::Field field;
    QString ReceiptHeader::*member;
};
// This order fixes the fingerprint: moving an entry changes the hash of every receipt, so new
// prints would no longer match the fingerprints of earlier ones.
constexpr HeaderField TextFields[] = {
    {ReceiptFields::Category, &ReceiptHeader::category}, {ReceiptFields::Number, &ReceiptHeader::number},
    {ReceiptFields::Customer, &ReceiptHeader::customer}, {ReceiptFields::Address, &ReceiptHeader::address},
    {ReceiptFields::Capitals, &ReceiptHeader::capitals}, {ReceiptFields::Issuer, &ReceiptHeader::issuer},
    {ReceiptFields::Payee, &ReceiptHeader::payee},       {ReceiptFields::Remark, &ReceiptHeader::remark},
};
struct LineField
{
    ReceiptFields::Field field;
    QString JournalLine::*member;
};
constexpr LineField LineFields[] = {
    {ReceiptFields::Item, &JournalLine::item},         {ReceiptFields::Unit, &JournalLine::unit},
    {ReceiptFields::Quantity, &JournalLine::quantity}, {ReceiptFields::Price, &JournalLine::price},
    {ReceiptFields::Amount, &JournalLine::amount},
};

QString requireString(const QJsonObject &object, const QString &key)
{
    // A missing key yields an undefined value, so absence and a wrong type both throw.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw Error(u"票据记录的“%1”必须是字符串。"_qs.arg(key));
    return value.toString();
}

QString timeText(const QDateTime &time)
{
    // Converted to UTC first, so the same instant always gives the same text whatever zone the
    // time was in.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

JournalRecord JournalRecord::fromReceipt(const ReceiptHeader &header, const ItemGrid &grid)
{
    JournalRecord receipt;
    receipt.header = header;
    // The total is taken from the grid's columnTotal and written with the locale's decimal
    // separator.
    receipt.total = NumberText::format(grid.columnTotal(), decimalSeparator());
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        // A row is kept only when its item cell is not blank, so a row with an amount but no item
        // is left out.
        if (ItemGrid::isBlank(grid.cell(ItemGrid::ItemColumn, row)))
            continue;
        receipt.lines.append({grid.cell(ItemGrid::ItemColumn, row), grid.cell(ItemGrid::UnitColumn, row),
                              grid.cell(ItemGrid::QuantityColumn, row), grid.cell(ItemGrid::PriceColumn, row),
                              grid.cell(ItemGrid::AmountColumn, row)});
    }
    // receipt has no id, time or seat yet; newPrint adds them.
    return receipt.newPrint();
}

JournalRecord JournalRecord::newPrint() const
{
    // Only content is copied: reprintCount, state, void fields and the stored id and time keep
    // their defaults, so a new print of a void record is issued.
    JournalRecord record;
    record.id = QUuid::createUuid();
    record.header = header;
    record.total = total;
    record.lines = lines;
    record.printedAt = QDateTime::currentDateTimeUtc();
    record.host = JournalSeat::host();
    record.user = JournalSeat::user();
    return record;
}

QList<QStringList> JournalRecord::lineCells() const
{
    QList<QStringList> cells;
    cells.reserve(lines.size());
    for (const JournalLine &line : lines)
        cells << line.cells();
    return cells;
}

void JournalRecord::fillGrid(ItemGrid &grid) const
{
    grid.setLines(lineCells());
}

double JournalRecord::totalValue() const
{
    long double value = 0;
    // A total written with either the locale's separator or '.' parses; text neither accepts gives
    // 0.
    if (NumberText::tryParse(total, &value, decimalSeparator()) || NumberText::tryParse(total, &value, u'.'))
        return double(value);
    return 0;
}

QString JournalRecord::fingerprint() const
{
    // Length-prefixed parts, so no two different receipts can run together into the same text.
    QByteArray text;
    // Each part becomes its UTF-8 byte count, ':' and the bytes: "ab","c" gives "2:ab1:c" while
    // "a","bc" gives "1:a2:bc".
    auto add = [&text](const QString &part) {
        const QByteArray bytes = part.toUtf8();
        text += QByteArray::number(bytes.size()) + ':' + bytes;
    };
    // id, print time, seat, reprints and void state are left out, so every print of the same
    // content has one fingerprint.
    add(header.invoiceDate.toString(DateFormat));
    for (const HeaderField &field : TextFields)
        add(header.*field.member);
    add(total);
    for (const JournalLine &line : lines) {
        for (const LineField &field : LineFields)
            add(line.*field.member);
    }
    // SHA-256 gives 32 bytes, written as 64 lower-case hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QString JournalRecord::stateText() const
{
    return isVoid() ? u"已作废"_qs : u"已开具"_qs;
}

QString JournalRecord::searchText() const
{
    QStringList parts{header.customer, header.number, header.remark};
    for (const JournalLine &line : lines)
        parts << line.item;
    // Joined with newlines so a search text without one cannot match across two fields; lower case
    // lets a lowered query match any case.
    return parts.join(u'\n').toLower();
}

QJsonObject JournalRecord::toJson() const
{
    QJsonObject object;
    object.insert(u"id"_qs, id.toString(QUuid::WithoutBraces));
    object.insert(ReceiptFields::name(ReceiptFields::InvoiceDate), header.invoiceDate.toString(DateFormat));
    for (const HeaderField &field : TextFields)
        object.insert(ReceiptFields::name(field.field), header.*field.member);
    object.insert(ReceiptFields::name(ReceiptFields::Total), total);
    QJsonArray items;
    for (const JournalLine &line : lines) {
        QJsonObject item;
        for (const LineField &field : LineFields)
            item.insert(ReceiptFields::name(field.field), line.*field.member);
        items.append(item);
    }
    object.insert(u"items"_qs, items);
    object.insert(u"printedAt"_qs, timeText(printedAt));
    object.insert(u"host"_qs, host);
    object.insert(u"user"_qs, user);
    // Reprint fields appear only when the receipt was printed again.
    if (reprintCount > 0) {
        object.insert(u"reprints"_qs, reprintCount);
        object.insert(u"lastPrintedAt"_qs, timeText(lastPrintedAt));
    }
    // Only read back, never taken by fromJson: a void is made in the journal, not sent to it.
    if (isVoid()) {
        object.insert(u"state"_qs, u"void"_qs);
        object.insert(u"voidReason"_qs, voidReason);
        object.insert(u"voidedAt"_qs, timeText(voidedAt));
    }
    return object;
}

JournalRecord JournalRecord::fromJson(const QJsonObject &object)
{
    JournalRecord record;
    // Text that is no UUID gives the null id, refused below.
    record.id = QUuid::fromString(requireString(object, u"id"_qs));
    if (record.id.isNull())
        throw Error(u"票据记录的 id 无效。"_qs);
    const QString date = requireString(object, ReceiptFields::name(ReceiptFields::InvoiceDate));
    record.header.invoiceDate = QDate::fromString(date, DateFormat);
    for (const HeaderField &field : TextFields)
        record.header.*field.member = requireString(object, ReceiptFields::name(field.field));
    record.total = requireString(object, ReceiptFields::name(ReceiptFields::Total));
    const QJsonValue items = object.value(u"items"_qs);
    if (!items.isArray())
        throw Error(u"票据记录的“items”必须是数组。"_qs);
    for (const QJsonValue &value : items.toArray()) {
        // An item that is not an object reads as an empty one, so its first requireString throws.
        const QJsonObject item = value.toObject();
        JournalLine line;
        for (const LineField &field : LineFields)
            line.*field.member = requireString(item, ReceiptFields::name(field.field));
        record.lines.append(line);
    }
    record.printedAt = QDateTime::fromString(requireString(object, u"printedAt"_qs), Qt::ISODateWithMs);
    if (!record.printedAt.isValid())
        throw Error(u"票据记录的打印时间无效。"_qs);
    // A time written with an offset is kept as the same instant in UTC.
    record.printedAt = record.printedAt.toUTC();
    record.host = requireString(object, u"host"_qs);
    record.user = requireString(object, u"user"_qs);
    // Reprints, state and void fields are not read, so a record read from JSON is issued with no
    // reprints.
    return record;
}

namespace JournalSeat {

QString host()
{
    return QSysInfo::machineHostName();
}

QString user()
{
    // The first non-empty of USER, LOGNAME and USERNAME wins; on Unix the effective user's passwd
    // entry comes next, otherwise the name is empty.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return {};
}

} // namespace JournalSeat

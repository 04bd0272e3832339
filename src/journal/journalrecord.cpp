#include "journalrecord.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/numbertext.h"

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
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 ? point.front() : QChar(u'.');
}

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Header fields in stored order, under their column names.
struct HeaderField
{
    const char16_t *name;
    QString ReceiptHeader::*member;
};
constexpr HeaderField TextFields[] = {
    {u"行业分类", &ReceiptHeader::category}, {u"发票号码", &ReceiptHeader::number},
    {u"顾客名称", &ReceiptHeader::customer}, {u"地址", &ReceiptHeader::address},
    {u"大写金额", &ReceiptHeader::capitals}, {u"开票人", &ReceiptHeader::issuer},
    {u"收款人", &ReceiptHeader::payee},      {u"备注", &ReceiptHeader::remark},
};
struct LineField
{
    const char16_t *name;
    QString JournalLine::*member;
};
constexpr LineField LineFields[] = {
    {u"项目", &JournalLine::item},   {u"单位", &JournalLine::unit},
    {u"数量", &JournalLine::quantity}, {u"单价", &JournalLine::price},
    {u"金额", &JournalLine::amount},
};

QString requireString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw Error(u"票据记录的“%1”必须是字符串。"_qs.arg(key));
    return value.toString();
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

JournalRecord JournalRecord::fromReceipt(const ReceiptHeader &header, const ItemGrid &grid)
{
    JournalRecord record;
    record.id = QUuid::createUuid();
    record.header = header;
    record.total = NumberText::format(grid.columnTotal(), decimalSeparator());
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
        if (ItemGrid::isBlank(grid.cell(ItemGrid::ItemColumn, row)))
            continue;
        record.lines.append({grid.cell(ItemGrid::ItemColumn, row), grid.cell(ItemGrid::UnitColumn, row),
                             grid.cell(ItemGrid::QuantityColumn, row), grid.cell(ItemGrid::PriceColumn, row),
                             grid.cell(ItemGrid::AmountColumn, row)});
    }
    record.printedAt = QDateTime::currentDateTimeUtc();
    record.host = JournalSeat::host();
    record.user = JournalSeat::user();
    return record;
}

double JournalRecord::totalValue() const
{
    long double value = 0;
    if (NumberText::tryParse(total, &value, decimalSeparator()) || NumberText::tryParse(total, &value, u'.'))
        return double(value);
    return 0;
}

QString JournalRecord::fingerprint() const
{
    // Length-prefixed parts, so no two different receipts can run together into the same text.
    QByteArray text;
    auto add = [&text](const QString &part) {
        const QByteArray bytes = part.toUtf8();
        text += QByteArray::number(bytes.size()) + ':' + bytes;
    };
    add(header.invoiceDate.toString(DateFormat));
    for (const HeaderField &field : TextFields)
        add(header.*field.member);
    add(total);
    for (const JournalLine &line : lines) {
        for (const LineField &field : LineFields)
            add(line.*field.member);
    }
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
    return parts.join(u'\n').toLower();
}

QJsonObject JournalRecord::toJson() const
{
    QJsonObject object;
    object.insert(u"id"_qs, id.toString(QUuid::WithoutBraces));
    object.insert(u"开票时间"_qs, header.invoiceDate.toString(DateFormat));
    for (const HeaderField &field : TextFields)
        object.insert(QString::fromUtf16(field.name), header.*field.member);
    object.insert(u"小写金额"_qs, total);
    QJsonArray items;
    for (const JournalLine &line : lines) {
        QJsonObject item;
        for (const LineField &field : LineFields)
            item.insert(QString::fromUtf16(field.name), line.*field.member);
        items.append(item);
    }
    object.insert(u"items"_qs, items);
    object.insert(u"printedAt"_qs, timeText(printedAt));
    object.insert(u"host"_qs, host);
    object.insert(u"user"_qs, user);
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
    record.id = QUuid::fromString(requireString(object, u"id"_qs));
    if (record.id.isNull())
        throw Error(u"票据记录的 id 无效。"_qs);
    const QString date = requireString(object, u"开票时间"_qs);
    record.header.invoiceDate = QDate::fromString(date, DateFormat);
    for (const HeaderField &field : TextFields)
        record.header.*field.member = requireString(object, QString::fromUtf16(field.name));
    record.total = requireString(object, u"小写金额"_qs);
    const QJsonValue items = object.value(u"items"_qs);
    if (!items.isArray())
        throw Error(u"票据记录的“items”必须是数组。"_qs);
    for (const QJsonValue &value : items.toArray()) {
        const QJsonObject item = value.toObject();
        JournalLine line;
        for (const LineField &field : LineFields)
            line.*field.member = requireString(item, QString::fromUtf16(field.name));
        record.lines.append(line);
    }
    record.printedAt = QDateTime::fromString(requireString(object, u"printedAt"_qs), Qt::ISODateWithMs);
    if (!record.printedAt.isValid())
        throw Error(u"票据记录的打印时间无效。"_qs);
    record.printedAt = record.printedAt.toUTC();
    record.host = requireString(object, u"host"_qs);
    record.user = requireString(object, u"user"_qs);
    return record;
}

namespace JournalSeat {

QString host()
{
    return QSysInfo::machineHostName();
}

QString user()
{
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

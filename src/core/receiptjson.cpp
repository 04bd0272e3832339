/*
 * Turns one receipt's JSON text into a ReceiptHeader and an ItemGrid, throwing an Error that says
 * where the input is wrong. read parses the text and rejects unknown top-level keys. fillHeader
 * then sets the date (today unless one is given) and seven text fields, and fillGrid resets the
 * grid and writes each item's strings into consecutive item rows. After filling, read runs the
 * grid's line rule on every item row in order, takes the capitals from the grid, and only then
 * checks the amounts.
 */
#include "core/receiptjson.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptfields.h"
#include "core/receiptheader.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The number of item rows the grid holds; the +1 counts both FirstItemRow and LastItemRow.
constexpr int MaxItems = ItemGrid::LastItemRow - ItemGrid::FirstItemRow + 1;

// The key must be present and hold a string: a missing key, a number, a bool, null, an array or an
// object all throw, so callers test contains() first when the key is optional.
QString requireString(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw Error(u"%1 的“%2”必须是字符串。"_qs.arg(where, key));
    return value.toString();
}

// Throws at the first unknown key in the object's iteration order; the message lists every allowed
// key so a misspelt one can be corrected.
void rejectUnknownKeys(const QJsonObject &object, const QStringList &known, const QString &where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            throw Error(u"%1 中有未知的键“%2”；可用的键：%3。"_qs.arg(where, it.key(), known.join(u"、"_qs)));
    }
}

// A header field whose key is absent keeps the value it had before. A given date must parse as
// yyyy-MM-dd, so another format or an impossible day throws rather than leaving an invalid date.
void fillHeader(const QJsonObject &receipt, ReceiptHeader *header)
{
    const QString where = u"票据"_qs;
    header->invoiceDate = QDate::currentDate();
    if (receipt.contains(u"开票时间"_qs)) {
        const QString text = requireString(receipt, u"开票时间"_qs, where);
        header->invoiceDate = QDate::fromString(text, u"yyyy-MM-dd"_qs);
        if (!header->invoiceDate.isValid())
            throw Error(u"开票时间“%1”不是 yyyy-MM-dd 格式的有效日期。"_qs.arg(text));
    }
    // Pointers to members let one loop fill the seven plain text fields; capitals is not among
    // them because read derives it from the grid.
    const std::pair<const char16_t *, QString ReceiptHeader::*> fields[] = {
        {u"行业分类", &ReceiptHeader::category}, {u"发票号码", &ReceiptHeader::number},
        {u"顾客名称", &ReceiptHeader::customer}, {u"地址", &ReceiptHeader::address},
        {u"开票人", &ReceiptHeader::issuer},     {u"收款人", &ReceiptHeader::payee},
        {u"备注", &ReceiptHeader::remark},
    };
    for (const auto &[key, member] : fields) {
        const QString name = QString::fromUtf16(key);
        if (receipt.contains(name))
            header->*member = requireString(receipt, name, where);
    }
}

void fillGrid(const QJsonObject &receipt, ItemGrid *grid)
{
    // Reset first, so input with no items, or with fewer items than the grid held, leaves no
    // earlier lines behind.
    grid->reset();
    if (!receipt.contains(u"items"_qs))
        return;
    const QJsonValue items = receipt.value(u"items"_qs);
    if (!items.isArray())
        throw Error(u"“items”必须是数组。"_qs);
    const QJsonArray lines = items.toArray();
    // Too many lines throw before any cell is written.
    if (lines.size() > MaxItems)
        throw Error(u"“items”有 %1 行，一张票据最多 %2 行。"_qs.arg(lines.size()).arg(MaxItems));
    // Every key of an item is optional; a missing one is an empty cell.
    const QStringList known = ReceiptFields::typedItemFields(); // in the grid's column order
    for (int i = 0; i < lines.size(); ++i) {
        const QString where = u"第 %1 行项目"_qs.arg(i + 1);
        if (!lines[i].isObject())
            throw Error(u"%1 必须是对象。"_qs.arg(where));
        const QJsonObject line = lines[i].toObject();
        rejectUnknownKeys(line, known, where);
        // Item i (from 0) goes to row FirstItemRow + i, so JSON order is row order. The column
        // index is the key's position in typedItemFields, which follows the grid's columns.
        const int row = ItemGrid::FirstItemRow + i;
        for (int column = 0; column < known.size(); ++column) {
            if (line.contains(known[column]))
                grid->setCell(column, row, requireString(line, known[column], where));
        }
    }
}

} // namespace

namespace ReceiptJson {

void read(const QByteArray &json, ReceiptHeader &header, ItemGrid &grid)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Error(u"输入不是有效的 JSON（第 %1 个字符处）：%2"_qs
                        .arg(parseError.offset).arg(parseError.errorString()));
    if (!document.isObject())
        throw Error(u"输入必须是一个 JSON 对象。"_qs);
    const QJsonObject receipt = document.object();
    // Unknown top-level keys are rejected before anything is filled, so a misspelt field never
    // quietly becomes an empty value.
    rejectUnknownKeys(receipt,
                      ReceiptFields::typedHeaderFields() + QStringList{u"items"_qs},
                      u"票据"_qs);

    // The header is filled first, so when fillGrid throws, the header may already hold this
    // input's values.
    fillHeader(receipt, &header);
    fillGrid(receipt, &grid);
    // The cursor passes every item row in order, running the line rule as it leaves each.
    for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row)
        grid.applyLineRule(row);
    // Taken after the line rule has run on every row, so the capitals follow the final total.
    header.capitals = grid.capitals();
    // As the print command: an amount that is no amount stores nothing.
    grid.checkAmounts();
}

} // namespace ReceiptJson

#pragma once

#include <QByteArray>

class ItemGrid;
struct ReceiptHeader;

// One receipt as JSON, the form piaoju-cli store and batch read: the header fields under their
// names (开票时间 as yyyy-MM-dd, today when missing) and "items", at most eight objects of
// 项目/单位/数量/单价/金额, every value a string.
namespace ReceiptJson {

// Fills header and grid as the print command would leave them: the cursor has passed every item
// row (line rule), the capitals follow the total, every amount is an amount. Throws Error saying
// where the input is wrong.
void read(const QByteArray &json, ReceiptHeader &header, ItemGrid &grid);

} // namespace ReceiptJson

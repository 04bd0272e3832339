#pragma once

#include "core/receiptheader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class ItemGrid;

// One item line of a journaled receipt, its five cell texts as the grid held them.
struct JournalLine
{
    QString item;     // 项目
    QString unit;     // 单位
    QString quantity; // 数量
    QString price;    // 单价
    QString amount;   // 金额
    // The five cells in the item grid's column order.
    QStringList cells() const { return {item, unit, quantity, price, amount}; }
    friend bool operator==(const JournalLine &, const JournalLine &) = default;
};

// One print of a receipt as the journal keeps it: what was printed, when and by which seat, under
// an id of its own. The same receipt printed again is kept as a reprint of the first print.
struct JournalRecord
{
    QUuid id;
    ReceiptHeader header;
    QString total; // 小写金额 as NumberText, as the receipt database got it
    QList<JournalLine> lines;
    QDateTime printedAt; // UTC
    QString host;
    QString user;
    // Filled when read back: how often the receipt was printed again, and when last.
    int reprintCount = 0;
    QDateTime lastPrintedAt;
    // Filled when read back: the id and print time exactly as the journal holds them (another
    // program or an older version may write other forms), for continuing a list after this record.
    QString storedId;
    QString storedPrintedAt;
    // An issued receipt stays in the journal when it is voided (作废), with why and when; a void
    // receipt counts in no sum.
    enum class State { Issued, Void };
    State state = State::Issued;
    QString voidReason;
    QDateTime voidedAt; // UTC
    bool isVoid() const { return state == State::Void; }
    // 已开具 or 已作废, as lists show it.
    QString stateText() const;

    // A new record (fresh id, now, this seat) of the receipt the fields and the grid show.
    static JournalRecord fromReceipt(const ReceiptHeader &header, const ItemGrid &grid);
    // A new print of the receipt this record holds: its content exactly as kept (so the journal
    // knows it by its fingerprint) under a fresh id, now, at this seat.
    JournalRecord newPrint() const;

    // The lines' cells, each in the item grid's column order.
    QList<QStringList> lineCells() const;
    // Puts the lines into grid (reset first), as the main window shows the receipt.
    void fillGrid(ItemGrid &grid) const;

    // The total in figures as a number (0 when it is no number).
    double totalValue() const;

    // What makes two prints the same receipt: every header field, the total and the lines. Hex.
    QString fingerprint() const;

    // The text the journal's text search looks through: customer, number, remark and the items,
    // in lower case.
    QString searchText() const;

    // Header fields under their column names, "items" (项目 … 金额), 小写金额, id, printedAt,
    // host, user; fromJson reads what toJson wrote and throws Error on anything else.
    QJsonObject toJson() const;
    static JournalRecord fromJson(const QJsonObject &object);
};

// The seat this program runs at: the host name and the user's login name.
namespace JournalSeat {
QString host();
QString user();
} // namespace JournalSeat

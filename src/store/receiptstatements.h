#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class ItemGrid;
class QDate;
struct ReceiptHeader;

// The statement texts that replace the stored receipt. They are built by concatenating quoted
// literals (the quoting makes any text safe), and they are pure so their exact text can be tested.
namespace ReceiptStatements {

QString deleteHeaders(); // "delete from fp"
QString deleteItems();   // "delete from xm"

// The value in single quotes, each single quote inside it doubled.
QString quoted(const QString &text);

// The invoice date as the user's short date text.
QString dateText(const QDate &date, const QLocale &locale = QLocale());

// "insert into fp (...) values (...)" with the header values and the total in figures.
QString headerInsert(const ReceiptHeader &header, const QString &totalInFigures,
                     const QLocale &locale = QLocale());

// "insert into xm (...) values (...)" for one item row's five cell texts.
QString itemInsert(const QStringList &cells);

// SaveInvoice's statements in order: the header insert (total = the grid's column total as
// NumberText), then one item insert per item row whose item cell is not blank.
QStringList saveInvoiceStatements(const ReceiptHeader &header, const ItemGrid &grid,
                                  const QLocale &locale = QLocale());

} // namespace ReceiptStatements

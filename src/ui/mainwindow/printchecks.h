#pragma once

#include <QList>
#include <QString>

class ItemGrid;
class QWidget;

// What the print command asks or tells before it stores the receipt: lines that carry an amount
// but no item name are left off the printed receipt while the total still holds them, and a
// receipt without any named line prints no page at all.
namespace PrintChecks {

// "第 3 行有金额但没有项目名称，……继续打印？" for the given item rows (one or more).
QString unnamedLinesQuestion(const QList<int> &rows);
// Why the preview of a receipt without named lines is empty.
QString emptyReceiptNote();

// Asks about the grid's unnamed lines with amounts (default answer: do not print); true when
// there are none or the operator goes on. The box's object name is "UnnamedLinesQuestion".
bool confirmUnnamedLines(QWidget *parent, const ItemGrid &grid);
// With no named line, tells the operator why the preview will be empty ("EmptyReceiptNote").
void explainEmptyReceipt(QWidget *parent, const ItemGrid &grid);

} // namespace PrintChecks

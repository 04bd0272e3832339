/*
 * Turns the item grid's row checks into operator prompts: two functions build the texts, and two
 * show them in modal boxes only when the grid reports the case, returning at once otherwise.
 */
#include "printchecks.h"

#include "core/itemgrid.h"

#include <QMessageBox>
#include <QStringList>

namespace PrintChecks {

QString unnamedLinesQuestion(const QList<int> &rows)
{
    QStringList numbers;
    for (int row : rows)
        numbers << QString::number(row);
    // One row uses the singular wording; several are joined with 、, so rows 2 and 5 read "第 2、5
    // 行".
    if (rows.size() == 1) {
        return QStringLiteral("第 %1 行有金额但没有项目名称，这一行不会打印，合计仍包括它。继续打印？")
            .arg(numbers.front());
    }
    return QStringLiteral("第 %1 行有金额但没有项目名称，这些行不会打印，合计仍包括它们。继续打印？")
        .arg(numbers.join(u'、'));
}

QString emptyReceiptNote()
{
    return QStringLiteral("票据中没有填写了项目名称的行，预览中不会有页面：只有填写了项目名称的行才会打印。");
}

bool confirmUnnamedLines(QWidget *parent, const ItemGrid &grid)
{
    const QList<int> rows = grid.unnamedRowsWithAmount();
    // With no unnamed row carrying an amount, printing goes on without any box.
    if (rows.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), unnamedLinesQuestion(rows),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("UnnamedLinesQuestion"));
    // Printing a receipt whose lines do not add up is the exception: Enter and Esc do not print.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Any answer but Yes, Esc included, stops the print.
    return box.exec() == QMessageBox::Yes;
}

void explainEmptyReceipt(QWidget *parent, const ItemGrid &grid)
{
    if (grid.namedRowCount() > 0)
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("打印"), emptyReceiptNote(),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("EmptyReceiptNote"));
    box.exec();
}

} // namespace PrintChecks

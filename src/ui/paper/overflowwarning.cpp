/*
 * Builds the warning shown before printing when texts overflow their boxes or objects leave the
 * paper, and runs it modally for callers that only need a yes or no. create returns a box parented
 * to parent but not shown, so a caller can show it its own way. confirmPrinting runs it with exec
 * and deletes it.
 */
#include "ui/paper/overflowwarning.h"

#include <QMessageBox>
#include <QPushButton>

namespace OverflowWarning {

QMessageBox *create(const QList<report::Overflow> &overflows, QWidget *parent)
{
    if (overflows.isEmpty())
        return nullptr;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("文字超出"),
                                QStringLiteral("下列文字超出了对象的框，或对象超出了纸张边缘，打印出来会被截掉或压到别的栏目上："),
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("overflowWarning"));
    constexpr int Listed = 15; // the box must stay on the screen
    QStringList lines = report::OverflowCheck::describe(overflows);
    // Only the first 15 descriptions are listed: for example, 20 lines become 15 plus "……还有 5 处".
    if (lines.size() > Listed) {
        const qsizetype more = lines.size() - Listed;
        lines.resize(Listed);
        lines.append(QStringLiteral("……还有 %1 处").arg(more));
    }
    box->setInformativeText(lines.join(u'\n')
                            + QStringLiteral("\n\n可以在设计器中加大对象的框，或为对象打开“缩小字体以适应”；超出纸张的对象请移回纸上。"));
    QPushButton *go = box->addButton(QStringLiteral("继续打印"), QMessageBox::AcceptRole);
    go->setObjectName(QStringLiteral("continueButton"));
    QPushButton *cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel is both default and escape button, so Enter or Esc does not print past the warning.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

bool confirmPrinting(const QList<report::Overflow> &overflows, QWidget *parent)
{
    QMessageBox *box = create(overflows, parent);
    if (!box)
        return true;
    box->exec();
    // Only 继续打印 has AcceptRole, so any other way out of the box cancels printing.
    const bool goOn = box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
    delete box;
    return goOn;
}

} // namespace OverflowWarning

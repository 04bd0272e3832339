/*
 * Builds the 新建 dialog, filling each part of the outer vertical layout from top to bottom: the
 * paper combo, a group box with the two kinds of paper, a note on replacing the design, and
 * OK/Cancel. Each radio button has an explanatory note under it. After exec(), paperName() and
 * layout() read the widgets back.
 */
#include "newtemplatedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace designer {

NewTemplateDialog::NewTemplateDialog(const QStringList &paperNames, int current,
                                     report::StartingLayout layout, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新建"));
    setObjectName(QStringLiteral("newTemplateDialog"));
    auto *outer = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paperCombo"));
    m_paper->addItems(paperNames);
    // current indexes paperNames; NewTemplate::ask clamps it to 0 or more before passing it.
    m_paper->setCurrentIndex(current);
    form->addRow(QStringLiteral("票据纸的尺寸："), m_paper);
    outer->addLayout(form);

    auto *kind = new QGroupBox(QStringLiteral("打印在什么纸上"), this);
    auto *kindLayout = new QVBoxLayout(kind);
    // Both radio buttons have kind as their parent, so Qt's auto-exclusivity keeps one checked at
    // a time. layout() relies on this and reads only m_plainPaper.
    m_prePrinted = new QRadioButton(QStringLiteral("预印的票据纸（只打印数据）"), kind);
    m_prePrinted->setObjectName(QStringLiteral("prePrintedRadio"));
    auto *prePrintedNote = new QLabel(
        QStringLiteral("票据上已经印好标题、表格线和方框；起始布局只放数据字段，"
                       "再按票据底图把字段放进方框。"),
        kind);
    m_plainPaper = new QRadioButton(QStringLiteral("白纸（连同标题文字一起打印）"), kind);
    m_plainPaper->setObjectName(QStringLiteral("plainPaperRadio"));
    auto *plainNote = new QLabel(
        QStringLiteral("起始布局在字段旁边印出“顾客名称：”、“项 目”、“合计金额大写”等文字。"),
        kind);
    // Each note is indented 22 pixels so it reads as part of the option above it, with 6 pixels
    // below it before the next option.
    for (QLabel *note : {prePrintedNote, plainNote}) {
        note->setWordWrap(true);
        note->setContentsMargins(22, 0, 0, 6);
    }
    kindLayout->addWidget(m_prePrinted);
    kindLayout->addWidget(prePrintedNote);
    kindLayout->addWidget(m_plainPaper);
    kindLayout->addWidget(plainNote);
    outer->addWidget(kind);
    (layout == report::StartingLayout::PrePrinted ? m_prePrinted : m_plainPaper)->setChecked(true);

    auto *note = new QLabel(QStringLiteral("新的起始布局替换当前设计（可以撤销），"
                                           "之后可以在页面设置里改为自定义尺寸。"),
                            this);
    note->setWordWrap(true);
    outer->addWidget(note);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only OK makes exec() return QDialog::Accepted, which is the only result NewTemplate::ask
    // reads the choice from.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    setMinimumWidth(460);
}

QString NewTemplateDialog::paperName() const
{
    return m_paper->currentText();
}

report::StartingLayout NewTemplateDialog::layout() const
{
    // Anything but a checked plain-paper button counts as pre-printed.
    return m_plainPaper->isChecked() ? report::StartingLayout::PlainPaper
                                     : report::StartingLayout::PrePrinted;
}

} // namespace designer

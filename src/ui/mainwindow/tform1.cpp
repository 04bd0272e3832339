#include "tform1.h"

#include "datepicker.h"
#include "errorbox.h"
#include "icons.h"
#include "printchecks.h"
#include "ui/itemgrid/itemgridview.h"
#include "resizer.h"
#include "ui/journal/mainwindowjournal.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "store/receiptstore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <exception>
#include <limits>

namespace {

constexpr int ToolBarHeight = 55;

// The window's fonts name the family the layout was made with; the CJK families behind it give
// the Chinese glyphs where that family is missing or has none.
QStringList fontFamilies()
{
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun")};
}

QFont labelFont(int pixelHeight)
{
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace

TForm1::TForm1(const QString &appDir, QWidget *parent)
    : QWidget(parent)
    , m_appDir(appDir)
    , m_grid(new ItemGrid(this))
    , m_store(std::make_unique<ReceiptStore>(databasePath()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("泓穆短信平台票据打印系统"));
    setWindowIcon(Icons::windowIcon());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPointSize(8);
    setFont(font);

    buildToolBar();
    buildGroupBox();

    // The capitals field shows what the line rule works out; the operator may still type in it.
    connect(m_grid, &ItemGrid::capitalsChanged, Edit7, &QLineEdit::setText);
    m_journal = new MainWindowJournal(this);

    resize(Resizer::DesignWidth, Resizer::DesignHeight);
    move(226, 116);
    Resizer1 = new Resizer(this);
    Resizer1->record();

    DateTimePicker1->setFocus();

    // Creation is not dispatched as an event, so its error is shown here; the window still opens.
    try {
        FormCreate();
    } catch (const Error &error) {
        ErrorBox::show(nullptr, error.message());
    } catch (const std::exception &error) {
        ErrorBox::show(nullptr, QString::fromUtf8(error.what()));
    }
}

TForm1::~TForm1() = default;

QString TForm1::databasePath() const
{
    return m_appDir + QStringLiteral("printdb.mdb");
}

QString TForm1::templatePath() const
{
    return m_appDir + QStringLiteral("printpf.fr3");
}

void TForm1::buildToolBar()
{
    sToolBar1 = new QToolBar(this);
    sToolBar1->setObjectName(QStringLiteral("sToolBar1"));
    sToolBar1->setMovable(false);
    sToolBar1->setFloatable(false);
    sToolBar1->setIconSize(QSize(32, 32));
    sToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sToolBar1->setGeometry(0, 0, Resizer::DesignWidth, ToolBarHeight);

    auto addButton = [this](const char *name, const QString &caption, const QIcon &icon,
                            void (TForm1::*handler)()) {
        auto *button = new QToolButton(sToolBar1);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setIcon(icon);
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(55, 52);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, handler);
        sToolBar1->addWidget(button);
        return button;
    };
    ToolButton7 = addButton("ToolButton7", QStringLiteral("板面设计"), Icons::design(),
                            &TForm1::ToolButton7Click);
    ToolButton8 = addButton("ToolButton8", QStringLiteral("打  印"), Icons::print(),
                            &TForm1::ToolButton8Click);
    ToolButton10 = addButton("ToolButton10", QStringLiteral("清  空"), Icons::clear(),
                             &TForm1::ToolButton10Click);
    ToolButton12 = addButton("ToolButton12", QStringLiteral("短信平台"), Icons::phone(),
                             &TForm1::ToolButton12Click);
}

void TForm1::buildGroupBox()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, ToolBarHeight, Resizer::DesignWidth,
                           Resizer::DesignHeight - ToolBarHeight);

    auto label = [this](QLabel *&member, const char *name, const QString &text, const QRect &r,
                        int pixelHeight) {
        member = new QLabel(text, GroupBox1);
        member->setObjectName(QString::fromLatin1(name));
        member->setFont(labelFont(pixelHeight));
        member->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        member->setGeometry(r);
    };
    auto edit = [this](QLineEdit *&member, const char *name, const QRect &r) {
        member = new QLineEdit(GroupBox1);
        member->setObjectName(QString::fromLatin1(name));
        member->setGeometry(r);
        // Unlimited, as the receipt fields are: a line edit would otherwise cut a longer text
        // (typed or pasted) at 32767 characters without a word, and the cut text be stored.
        member->setMaxLength(std::numeric_limits<int>::max());
    };

    label(Label6, "Label6", QStringLiteral("开票日期："), {4, 16, 97, 25}, 16);
    DateTimePicker1 = new DatePicker(GroupBox1);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker1->setGeometry(96, 16, 81, 25);

    label(Label2, "Label2", QStringLiteral("行业分类："), {184, 16, 97, 25}, 16);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    ComboBox1->setGeometry(272, 18, 121, 21);

    label(Label3, "Label3", QStringLiteral("发票号码："), {400, 16, 97, 25}, 16);
    edit(Edit1, "Edit1", {488, 16, 177, 21});

    label(Label4, "Label4", QStringLiteral("顾客名称："), {8, 64, 68, 25}, 13);
    edit(Edit2, "Edit2", {80, 62, 577, 21});
    QPalette customerPalette = Edit2->palette();
    customerPalette.setColor(QPalette::Base, customerPalette.color(QPalette::HighlightedText));
    Edit2->setPalette(customerPalette);

    label(Label5, "Label5", QStringLiteral("地址："), {40, 95, 54, 22}, 13);
    edit(Edit3, "Edit3", {80, 96, 577, 21});

    AdvStringGrid1 = new ItemGridView(m_grid, GroupBox1);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setGeometry(5, 119, 658, 269);

    label(Label8, "Label8", QStringLiteral("合计金额大写（人民币）："), {16, 391, 257, 25}, 16);
    edit(Edit7, "Edit7", {248, 392, 409, 21});
    label(Label9, "Label9", QStringLiteral("备注："), {24, 427, 57, 25}, 16);
    edit(Edit6, "Edit6", {72, 431, 585, 21});
    label(Label1, "Label1", QStringLiteral("开票人："), {4, 463, 97, 25}, 16);
    edit(Edit4, "Edit4", {72, 463, 101, 21});
    label(Label7, "Label7", QStringLiteral("收款人："), {212, 462, 97, 25}, 16);
    edit(Edit5, "Edit5", {281, 460, 113, 21});

    // Labels come first in creation order where they overlap an edit (Label8 reaches under Edit7),
    // so the edit stays on top; raise the inputs to be sure.
    for (QWidget *input : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                           static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Edit4),
                           static_cast<QWidget *>(Edit5), static_cast<QWidget *>(Edit6),
                           static_cast<QWidget *>(Edit7), static_cast<QWidget *>(ComboBox1),
                           static_cast<QWidget *>(DateTimePicker1)})
        input->raise();

    // Tab order: date, category, number, customer, address, issuer, payee, remark, capitals, grid.
    const QWidget *order[] = {DateTimePicker1, ComboBox1, Edit1, Edit2, Edit3,
                              Edit4, Edit5, Edit6, Edit7, AdvStringGrid1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));
}

ReceiptHeader TForm1::receiptHeader() const
{
    ReceiptHeader header;
    header.invoiceDate = DateTimePicker1->date();
    header.category = ComboBox1->currentText();
    header.number = Edit1->text();
    header.customer = Edit2->text();
    header.address = Edit3->text();
    header.capitals = Edit7->text();
    header.issuer = Edit4->text();
    header.payee = Edit5->text();
    header.remark = Edit6->text();
    return header;
}

void TForm1::FormCreate()
{
    m_store->open();
}

void TForm1::FormShow()
{
    ToolButton3Click();
}

void TForm1::resetEntry()
{
    m_grid->reset();
    AdvStringGrid1->fitAfterReset();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit7->clear();
}

void TForm1::ToolButton3Click()
{
    resetEntry();
}

void TForm1::ToolButton10Click()
{
    resetEntry();
}

void TForm1::ToolButton7Click()
{
    if (m_designReport)
        m_designReport();
}

void TForm1::ToolButton8Click()
{
    // An open cell edit is stored and its line's amount, the total and the capitals worked out
    // first, so what is stored and printed is what the screen shows.
    AdvStringGrid1->commitEditAndApplyLineRule();
    // An amount the total could not count stops the print before anything is stored; the cursor
    // waits on it for the correction.
    if (const QList<int> bad = m_grid->rowsWithBadAmount(); !bad.isEmpty()) {
        AdvStringGrid1->setCurrentCell(ItemGrid::AmountColumn, bad.front());
        m_grid->checkAmounts();
    }
    if (m_grid->namedRowCount() == 0)
        PrintChecks::explainEmptyReceipt(this, *m_grid);
    else if (!PrintChecks::confirmUnnamedLines(this, *m_grid))
        return;
    if (!m_journal->confirmNumber())
        return;
    m_store->replaceReceipt(receiptHeader(), *m_grid);
    m_journal->printed();
    if (m_showReport)
        m_showReport();
}

void TForm1::ToolButton12Click()
{
    // The browser opens on its own; its result is not awaited.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(VendorUrl)));
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The toolbar keeps to the top edge and the group box fills the rest, whatever the resizer's
    // rounding gave them.
    const QSize size = event->size();
    sToolBar1->setGeometry(0, 0, size.width(), sToolBar1->height());
    GroupBox1->setGeometry(0, sToolBar1->height(), size.width(),
                           std::max(1, size.height() - sToolBar1->height()));
}

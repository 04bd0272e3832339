#include "mainwindow.h"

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

MainWindow::MainWindow(const QString &appDir, QWidget *parent)
    : QWidget(parent)
    , m_appDir(appDir)
    , m_grid(new ItemGrid(this))
    , m_store(std::make_unique<ReceiptStore>(databasePath()))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("泓穆短信平台票据打印系统"));
    setWindowIcon(Icons::windowIcon());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPointSize(8);
    setFont(font);

    buildToolBar();
    buildEntryBox();

    // The capitals field shows what the line rule works out; the operator may still type in it.
    connect(m_grid, &ItemGrid::capitalsChanged, capitalsEdit, &QLineEdit::setText);
    m_journal = new MainWindowJournal(this);

    resize(Resizer::DesignWidth, Resizer::DesignHeight);
    move(226, 116);
    resizer = new Resizer(this);
    resizer->record();

    dateEdit->setFocus();

    // Creation is not dispatched as an event, so its error is shown here; the window still opens.
    try {
        openStore();
    } catch (const Error &error) {
        ErrorBox::show(nullptr, error.message());
    } catch (const std::exception &error) {
        ErrorBox::show(nullptr, QString::fromUtf8(error.what()));
    }
}

MainWindow::~MainWindow() = default;

QString MainWindow::databasePath() const
{
    return m_appDir + QStringLiteral("printdb.mdb");
}

QString MainWindow::templatePath() const
{
    return m_appDir + QStringLiteral("printpf.fr3");
}

void MainWindow::buildToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setGeometry(0, 0, Resizer::DesignWidth, ToolBarHeight);

    auto addButton = [this](const char *name, const QString &caption, const QIcon &icon,
                            void (MainWindow::*handler)()) {
        auto *button = new QToolButton(toolBar);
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
        toolBar->addWidget(button);
        return button;
    };
    designButton = addButton("designButton", QStringLiteral("板面设计"), Icons::design(),
                             &MainWindow::design);
    printButton
        = addButton("printButton", QStringLiteral("打  印"), Icons::print(), &MainWindow::print);
    clearButton = addButton("clearButton", QStringLiteral("清  空"), Icons::clear(),
                            &MainWindow::clearEntry);
    vendorButton = addButton("vendorButton", QStringLiteral("短信平台"), Icons::phone(),
                             &MainWindow::openVendorSite);
}

void MainWindow::buildEntryBox()
{
    entryBox = new QGroupBox(this);
    entryBox->setObjectName(QStringLiteral("entryBox"));
    entryBox->setGeometry(0, ToolBarHeight, Resizer::DesignWidth,
                          Resizer::DesignHeight - ToolBarHeight);

    auto label = [this](QLabel *&member, const char *name, const QString &text, const QRect &r,
                        int pixelHeight) {
        member = new QLabel(text, entryBox);
        member->setObjectName(QString::fromLatin1(name));
        member->setFont(labelFont(pixelHeight));
        member->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        member->setGeometry(r);
    };
    auto edit = [this](QLineEdit *&member, const char *name, const QRect &r) {
        member = new QLineEdit(entryBox);
        member->setObjectName(QString::fromLatin1(name));
        member->setGeometry(r);
        // Unlimited, as the receipt fields are: a line edit would otherwise cut a longer text
        // (typed or pasted) at 32767 characters without a word, and the cut text be stored.
        member->setMaxLength(std::numeric_limits<int>::max());
    };

    label(dateLabel, "dateLabel", QStringLiteral("开票日期："), {4, 16, 97, 25}, 16);
    dateEdit = new DatePicker(entryBox);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setDate(QDate::currentDate());
    dateEdit->setGeometry(96, 16, 81, 25);

    label(categoryLabel, "categoryLabel", QStringLiteral("行业分类："), {184, 16, 97, 25}, 16);
    categoryBox = new QComboBox(entryBox);
    categoryBox->setObjectName(QStringLiteral("categoryBox"));
    categoryBox->setEditable(true);
    categoryBox->setInsertPolicy(QComboBox::NoInsert);
    categoryBox->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    categoryBox->setGeometry(272, 18, 121, 21);

    label(numberLabel, "numberLabel", QStringLiteral("发票号码："), {400, 16, 97, 25}, 16);
    edit(numberEdit, "numberEdit", {488, 16, 177, 21});

    label(customerLabel, "customerLabel", QStringLiteral("顾客名称："), {8, 64, 68, 25}, 13);
    edit(customerEdit, "customerEdit", {80, 62, 577, 21});
    QPalette customerPalette = customerEdit->palette();
    customerPalette.setColor(QPalette::Base, customerPalette.color(QPalette::HighlightedText));
    customerEdit->setPalette(customerPalette);

    label(addressLabel, "addressLabel", QStringLiteral("地址："), {40, 95, 54, 22}, 13);
    edit(addressEdit, "addressEdit", {80, 96, 577, 21});

    itemGrid = new ItemGridView(m_grid, entryBox);
    itemGrid->setObjectName(QStringLiteral("itemGrid"));
    itemGrid->setGeometry(5, 119, 658, 269);

    label(capitalsLabel, "capitalsLabel", QStringLiteral("合计金额大写（人民币）："),
          {16, 391, 257, 25}, 16);
    edit(capitalsEdit, "capitalsEdit", {248, 392, 409, 21});
    label(remarkLabel, "remarkLabel", QStringLiteral("备注："), {24, 427, 57, 25}, 16);
    edit(remarkEdit, "remarkEdit", {72, 431, 585, 21});
    label(issuerLabel, "issuerLabel", QStringLiteral("开票人："), {4, 463, 97, 25}, 16);
    edit(issuerEdit, "issuerEdit", {72, 463, 101, 21});
    label(payeeLabel, "payeeLabel", QStringLiteral("收款人："), {212, 462, 97, 25}, 16);
    edit(payeeEdit, "payeeEdit", {281, 460, 113, 21});

    // Labels come first in creation order where they overlap an edit (capitalsLabel reaches under
    // capitalsEdit), so the edit stays on top; raise the inputs to be sure.
    for (QWidget *input : {static_cast<QWidget *>(numberEdit), static_cast<QWidget *>(customerEdit),
                           static_cast<QWidget *>(addressEdit), static_cast<QWidget *>(issuerEdit),
                           static_cast<QWidget *>(payeeEdit), static_cast<QWidget *>(remarkEdit),
                           static_cast<QWidget *>(capitalsEdit),
                           static_cast<QWidget *>(categoryBox), static_cast<QWidget *>(dateEdit)})
        input->raise();

    // Tab order: date, category, number, customer, address, issuer, payee, remark, capitals, grid.
    const QWidget *order[] = {dateEdit,   categoryBox, numberEdit, customerEdit, addressEdit,
                              issuerEdit, payeeEdit,   remarkEdit, capitalsEdit, itemGrid};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));
}

ReceiptHeader MainWindow::receiptHeader() const
{
    ReceiptHeader header;
    header.invoiceDate = dateEdit->date();
    header.category = categoryBox->currentText();
    header.number = numberEdit->text();
    header.customer = customerEdit->text();
    header.address = addressEdit->text();
    header.capitals = capitalsEdit->text();
    header.issuer = issuerEdit->text();
    header.payee = payeeEdit->text();
    header.remark = remarkEdit->text();
    return header;
}

void MainWindow::openStore()
{
    m_store->open();
}

void MainWindow::clearEntry()
{
    m_grid->reset();
    itemGrid->fitAfterReset();
    numberEdit->clear();
    customerEdit->clear();
    addressEdit->clear();
    capitalsEdit->clear();
}

void MainWindow::design()
{
    if (m_designReport)
        m_designReport();
}

void MainWindow::print()
{
    // An open cell edit is stored and its line's amount, the total and the capitals worked out
    // first, so what is stored and printed is what the screen shows.
    itemGrid->commitEditAndApplyLineRule();
    // An amount the total could not count stops the print before anything is stored; the cursor
    // waits on it for the correction.
    if (const QList<int> bad = m_grid->rowsWithBadAmount(); !bad.isEmpty()) {
        itemGrid->setCurrentCell(ItemGrid::AmountColumn, bad.front());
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

void MainWindow::openVendorSite()
{
    // The browser opens on its own; its result is not awaited.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(VendorUrl)));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        clearEntry();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The toolbar keeps to the top edge and the group box fills the rest, whatever the resizer's
    // rounding gave them.
    const QSize size = event->size();
    toolBar->setGeometry(0, 0, size.width(), toolBar->height());
    entryBox->setGeometry(0, toolBar->height(), size.width(),
                          std::max(1, size.height() - toolBar->height()));
}

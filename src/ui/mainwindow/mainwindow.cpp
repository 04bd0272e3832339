#include "mainwindow.h"

#include "datepicker.h"
#include "ui/common/errorbox.h"
#include "icons.h"
#include "printchecks.h"
#include "ui/itemgrid/itemgridview.h"
#include "receiptjournal.h"
#include "resizer.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "store/receiptstore.h"

#include "helpdialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QCompleter>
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
    connect(customerEdit, &QLineEdit::textEdited, this, &MainWindow::customerEdited);
    printStatus = new QLabel(toolBar);
    printStatus->setObjectName(QStringLiteral("printStatus"));
    printStatus->setContentsMargins(8, 0, 8, 0);
    m_printStatusAction = toolBar->addWidget(printStatus);
    customerEdit->installEventFilter(this);
    addressEdit->installEventFilter(this);

    resize(Resizer::DesignWidth, Resizer::DesignHeight);
    move(226, 116);
    resizer = new Resizer(this);
    resizer->record();

    dateEdit->setFocus();

    // An error opening the store is shown; the window still opens.
    ErrorBox::run(nullptr, [this] { openStore(); });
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
        QToolButton *button = addToolButton(QString::fromLatin1(name), caption, icon);
        connect(button, &QToolButton::clicked, this,
                ErrorBox::command(this, [this, handler] { (this->*handler)(); }));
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
    // The day's flow from the keyboard: none of these is a key the grid or a field uses.
    bindKey(designButton, QStringLiteral("板面设计"), designKey());
    bindKey(printButton, QStringLiteral("打印"), printKey());
    bindKey(clearButton, QStringLiteral("清空"), clearKey());
    vendorButton->setToolTip(QStringLiteral("短信平台（帮助：%1）").arg(helpKey().toString(QKeySequence::NativeText)));
    auto *help = new QShortcut(helpKey(), this);
    help->setObjectName(QStringLiteral("helpKey"));
    connect(help, &QShortcut::activated, this, ErrorBox::command(this, [this] { showHelp(); }));
}

void MainWindow::bindKey(QToolButton *button, const QString &command, const QKeySequence &key)
{
    const QString keyText = key.toString(QKeySequence::NativeText);
    button->setToolTip(QStringLiteral("%1（%2）　帮助：%3")
                           .arg(command, keyText, helpKey().toString(QKeySequence::NativeText)));
    button->setAccessibleName(QStringLiteral("%1 %2").arg(command, keyText));
    auto *shortcut = new QShortcut(key, this);
    shortcut->setObjectName(button->objectName() + QStringLiteral("Key"));
    // The same path as a click: the command runs as the button's, its errors shown alike.
    connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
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

QToolButton *MainWindow::addToolButton(const QString &objectName, const QString &caption,
                                       const QIcon &icon)
{
    auto *button = new QToolButton(toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(55, 52);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    addToolBarWidget(button);
    return button;
}

void MainWindow::addToolBarWidget(QWidget *widget)
{
    // What is added comes before the print status, which stays last.
    if (m_printStatusAction)
        toolBar->insertWidget(m_printStatusAction, widget);
    else
        toolBar->addWidget(widget);
}

void MainWindow::setCustomerCompleter(QCompleter *completer)
{
    completer->setParent(customerEdit);
    completer->setWidget(customerEdit);
}

ReceiptHeader MainWindow::header() const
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

void MainWindow::setHeader(const ReceiptHeader &header)
{
    auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    if (dateEdit->date() != header.invoiceDate)
        dateEdit->setDate(header.invoiceDate);
    if (categoryBox->currentText() != header.category)
        categoryBox->setEditText(header.category);
    show(numberEdit, header.number);
    show(customerEdit, header.customer);
    show(addressEdit, header.address);
    show(capitalsEdit, header.capitals);
    show(issuerEdit, header.issuer);
    show(payeeEdit, header.payee);
    show(remarkEdit, header.remark);
}

void MainWindow::openStore()
{
    m_store->open();
}

void MainWindow::resetEntry()
{
    m_grid->reset();
    itemGrid->fitAfterReset();
    numberEdit->clear();
    customerEdit->clear();
    addressEdit->clear();
    capitalsEdit->clear();
}

void MainWindow::clearEntry()
{
    // A cell being edited closes first: its editor would otherwise go with the reset and hand the
    // focus to the date picker, where the next keystroke changes the date unseen.
    itemGrid->closeEditor();
    resetEntry();
    itemGrid->setCurrentCell(ItemGrid::ItemColumn, ItemGrid::FirstItemRow);
    // The next receipt's own typing starts with its customer; its number is proposed now, not
    // over the receipt just printed.
    customerEdit->setFocus(Qt::OtherFocusReason);
    // A number that could not be checked against the journal is left for the operator: the field
    // and the status line say so, their tips why.
    const QString unchecked = m_journal ? m_journal->proposeNextNumber() : QString();
    printStatus->setText(unchecked.isEmpty() ? QString() : QStringLiteral("没有填入发票号码，请自己填写"));
    printStatus->setToolTip(unchecked);
    numberEdit->setPlaceholderText(unchecked.isEmpty() ? QString() : QStringLiteral("无法确认号码，请填写"));
    numberEdit->setToolTip(unchecked);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == customerEdit || watched == addressEdit)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // 顾客名称 goes on to 地址, or straight to the grid when a picked customer filled it.
            if (watched == customerEdit && addressEdit->text().trimmed().isEmpty())
                addressEdit->setFocus(Qt::TabFocusReason);
            else
                itemGrid->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    if (m_journal && !m_journal->confirmNumber())
        return;
    m_store->replaceReceipt(header(), *m_grid);
    // Stored, not issued: the journal takes the receipt when its preview prints or exports it.
    if (m_journal)
        m_journal->stored();
    printStatus->clear();
    if (m_showReport)
        m_showReport();
}

void MainWindow::issueStoredReceipt()
{
    if (m_journal)
        m_journal->issue();
}

QString MainWindow::printJobName() const
{
    return receiptJobName(header(), QFileInfo(templatePath()).completeBaseName());
}

void MainWindow::showPrinted(const QString &printer, int pages)
{
    printStatus->setText(QStringLiteral("已发送到打印机 %1，%2 页").arg(printer).arg(pages));
}

QString MainWindow::statusText() const
{
    return printStatus->text();
}

void MainWindow::showHelp()
{
    const auto key = [](const QKeySequence &k) { return k.toString(QKeySequence::NativeText); };
    QList<HelpDialog::Key> keys{
        {QStringLiteral("打印（打开预览；预览中再按一次打印，Enter 确认打印机）"), key(printKey())},
        {QStringLiteral("清空（开始下一张票据）"), key(clearKey())},
        {QStringLiteral("板面设计"), key(designKey())},
    };
    if (m_journal) {
        keys.append({QStringLiteral("票据记录"), key(m_journal->journalKey())});
        keys.append({QStringLiteral("批量打印…（从表格文件打印多张票据）"), key(m_journal->batchKey())});
    }
    keys.append({QStringLiteral("帮助"), key(helpKey())});
    HelpDialog dialog({databasePath(), templatePath(), m_journal ? m_journal->journalPlace() : QString()},
                      keys, this);
    dialog.exec();
}

void MainWindow::openVendorSite()
{
    // The browser opens on its own; its result is not awaited. When none could be started, the
    // operator is told where to go instead of nothing happening.
    if (!QDesktopServices::openUrl(QUrl(QString::fromLatin1(VendorUrl)))) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("无法打开浏览器。请在浏览器中打开 %1 。")
                                     .arg(QString::fromLatin1(VendorUrl)));
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        resetEntry();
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

// ui/mainwindow: the receipt entry window and its commands (print, design, clear).
#pragma once

#include <QKeySequence>
#include <QWidget>

#include <functional>
#include <memory>

class ItemGrid;
class QAction;
class ItemGridView;
class QComboBox;
class QCompleter;
class QDateEdit;
class QGroupBox;
class QIcon;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class ReceiptJournal;
class ReceiptStore;
class Resizer;
struct ReceiptHeader;

// The main window: the toolbar of commands over the receipt header fields and the item grid.
// The commands throw; the buttons and keys that start them show the error (ErrorBox::run).
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // The vendor's web site, opened by the 短信平台 button.
    static constexpr const char *VendorUrl = "http://www.hongmu.net.cn";

    // appDir holds the receipt database and the template (AppDir() in the program, a temporary
    // folder in tests); it ends with a separator. Opens the receipt store; an error there is shown
    // and the window is still created.
    explicit MainWindow(const QString &appDir, QWidget *parent = nullptr);
    ~MainWindow() override;

    QString appDir() const { return m_appDir; }
    QString databasePath() const;
    QString templatePath() const;
    ItemGrid &grid() const { return *m_grid; }
    ItemGridView &gridView() const { return *itemGrid; }
    ReceiptStore &store() const { return *m_store; }
    // The journal that keeps every receipt issued, set by the journal as it attaches itself
    // (null until then; the window then keeps nothing). The window does not own it.
    ReceiptJournal *receiptJournal() const { return m_journal; }
    void setReceiptJournal(ReceiptJournal *journal) { m_journal = journal; }

    // The receipt's header as the fields show it (the capitals as typed). setHeader fills every
    // field; a field that already shows its value is left alone (its cursor and undo stay).
    ReceiptHeader header() const;
    void setHeader(const ReceiptHeader &header);

    // What the journal adds: a command button after the toolbar's own, a widget after that (both
    // before the print status), and the completion of the customer field (customerEdited reports
    // each text typed there).
    QToolButton *addToolButton(const QString &objectName, const QString &caption,
                               const QIcon &icon);
    void addToolBarWidget(QWidget *widget);
    void setCustomerCompleter(QCompleter *completer);

    // Extension points of the report: the print command calls showReport after the receipt is
    // stored (open the preview, modal); the design command calls designReport (open the
    // designer, modal). Both are empty until the report side sets them; an error they throw is
    // shown like any other.
    void setShowReport(std::function<void()> showReport) { m_showReport = std::move(showReport); }
    void setDesignReport(std::function<void()> designReport)
    {
        m_designReport = std::move(designReport);
    }

    // The toolbar's commands.
    // 板面设计: the designer on the receipt template.
    void design();
    // 打  印: stores the receipt, keeps it in the journal, then shows its preview.
    void print();
    // 清  空: empties the fields of the next receipt and readies the form for its typing: the
    // next number proposed, the grid's cursor on row 1, the focus in 顾客名称.
    void clearEntry();
    // 短信平台: the vendor's web site in the browser; says so when no browser could be opened.
    void openVendorSite();
    // 帮助 (F1): the keys, the version and where the files live.
    void showHelp();

    // The keys of the toolbar's commands, as their tooltips name them.
    static QKeySequence designKey() { return QKeySequence(Qt::Key_F8); }
    static QKeySequence printKey() { return QKeySequence(Qt::CTRL | Qt::Key_P); }
    static QKeySequence clearKey() { return QKeySequence(Qt::CTRL | Qt::Key_N); }
    static QKeySequence helpKey() { return QKeySequence(Qt::Key_F1); }
    // Gives a toolbar button its key: pressed anywhere in the window it clicks the button; the
    // tooltip and the accessible name say which.
    void bindKey(QToolButton *button, const QString &command, const QKeySequence &key);

    // The receipt the print command stored last, as its preview hands it out: issueStoredReceipt
    // keeps it in the journal right before it leaves (throws Error when it cannot, and then nothing
    // leaves), printJobName names the print job, showPrinted says in the window where it went.
    void issueStoredReceipt();
    QString printJobName() const;
    void showPrinted(const QString &printer, int pages);
    QString statusText() const;

Q_SIGNALS:
    void customerEdited(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    void buildEntryBox();
    void openStore();
    // The part of 清空 the window's first show runs too: the fields and the grid emptied.
    void resetEntry();
    // Enter in 顾客名称 and 地址 moves on toward the grid.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The widgets, in the order the window shows them; each has its own name as object name.
    QToolBar *toolBar;
    QToolButton *designButton;
    QToolButton *printButton;
    QToolButton *clearButton;
    QToolButton *vendorButton;
    QGroupBox *entryBox;
    QLabel *dateLabel;
    QDateEdit *dateEdit;
    QLabel *categoryLabel;
    QComboBox *categoryBox;
    QLabel *numberLabel;
    QLineEdit *numberEdit;
    QLabel *customerLabel;
    QLineEdit *customerEdit;
    QLabel *addressLabel;
    QLineEdit *addressEdit;
    ItemGridView *itemGrid;
    QLabel *capitalsLabel;
    QLineEdit *capitalsEdit;
    QLabel *remarkLabel;
    QLineEdit *remarkEdit;
    QLabel *issuerLabel;
    QLineEdit *issuerEdit;
    QLabel *payeeLabel;
    QLineEdit *payeeEdit;
    Resizer *resizer;
    QLabel *printStatus;

    QString m_appDir;
    ItemGrid *m_grid;
    std::unique_ptr<ReceiptStore> m_store;
    QAction *m_printStatusAction = nullptr;
    ReceiptJournal *m_journal = nullptr;
    std::function<void()> m_showReport;
    std::function<void()> m_designReport;
    bool m_shown = false;
};

#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class ItemGrid;
class ItemGridView;
class MainWindowJournal;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class ReceiptStore;
class Resizer;
struct ReceiptHeader;

// The main window: the toolbar of commands over the receipt header fields and the item grid.
// The commands throw, and the application object shows the error.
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
    // Every print kept, numbering, completion and the 票据记录 window.
    MainWindowJournal &journal() const { return *m_journal; }

    // The receipt as the fields show it (the capitals as typed).
    ReceiptHeader receiptHeader() const;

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
    // 清  空: empties the fields of the next receipt; also run when the window is first shown.
    void clearEntry();
    // 短信平台: the vendor's web site in the browser.
    void openVendorSite();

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

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    void buildEntryBox();
    void openStore();

    QString m_appDir;
    ItemGrid *m_grid;
    std::unique_ptr<ReceiptStore> m_store;
    MainWindowJournal *m_journal = nullptr;
    std::function<void()> m_showReport;
    std::function<void()> m_designReport;
    bool m_shown = false;
};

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

// The main window Form1: the toolbar of commands over the receipt header fields and the item
// grid. Handlers are named after the component and event; they throw, and the application object
// shows the error.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The vendor's web site, opened by the 短信平台 button.
    static constexpr const char *VendorUrl = "http://www.hongmu.net.cn";

    // appDir holds the receipt database and the template (AppDir() in the program, a temporary
    // folder in tests); it ends with a separator. Runs FormCreate; an error there is shown and
    // the window is still created.
    explicit TForm1(const QString &appDir, QWidget *parent = nullptr);
    ~TForm1() override;

    QString appDir() const { return m_appDir; }
    QString databasePath() const;
    QString templatePath() const;
    ItemGrid &grid() const { return *m_grid; }
    ItemGridView &gridView() const { return *AdvStringGrid1; }
    ReceiptStore &store() const { return *m_store; }
    // Every print kept, numbering, completion and the 票据记录 window.
    MainWindowJournal &journal() const { return *m_journal; }

    // The receipt as the fields show it (the capitals as typed in Edit7).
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

    // Handlers.
    void FormCreate();
    void FormShow();
    void ToolButton3Click();  // reset the entry (run when the window is first shown)
    void ToolButton7Click();  // 板面设计
    void ToolButton8Click();  // 打  印
    void ToolButton10Click(); // 清  空
    void ToolButton12Click(); // 短信平台

    // The components, under their object names.
    QToolBar *sToolBar1;
    QToolButton *ToolButton7;
    QToolButton *ToolButton8;
    QToolButton *ToolButton10;
    QToolButton *ToolButton12;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label9;
    QDateEdit *DateTimePicker1;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QLineEdit *Edit4;
    QLineEdit *Edit5;
    QLineEdit *Edit6;
    QLineEdit *Edit7;
    ItemGridView *AdvStringGrid1;
    Resizer *Resizer1;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    void buildGroupBox();
    void resetEntry();

    QString m_appDir;
    ItemGrid *m_grid;
    std::unique_ptr<ReceiptStore> m_store;
    MainWindowJournal *m_journal = nullptr;
    std::function<void()> m_showReport;
    std::function<void()> m_designReport;
    bool m_shown = false;
};

#pragma once

#include "journal/journalrecord.h"
#include "ui/mainwindow/receiptjournal.h"

#include <QDeadlineTimer>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class Journal;
class JournalSyncer;
class JournalWriter;
class JournalWindow;
class QLabel;
class QLineEdit;
class QStringListModel;
class QToolButton;
class MainWindow;

// The journal's part in the main window: it keeps every receipt issued (printed or exported from
// its preview), proposes the next receipt number when the form is cleared, asks before a number
// is used twice, completes customers and items, shows how many receipts wait to be sent, and
// opens the 票据记录 window. A receipt the journal cannot take is not issued: its print stops.
class MainWindowJournal : public QObject, public ReceiptJournal
{
    Q_OBJECT

public:
    // Adds the 票据记录 button after the window's toolbar buttons and becomes the window's
    // receipt journal; a child of the window. The journal is the journal/url setting, else
    // journal.db beside the receipt database.
    explicit MainWindowJournal(MainWindow *mainWindow);
    ~MainWindowJournal() override;

    // Attaches a journal to form (as the program does at start-up) and returns it, owned by form.
    static MainWindowJournal *attach(MainWindow &form);

    Journal &journal() { return *m_journal; }
    QToolButton *button() const { return m_button; }
    QLabel *statusLabel() const { return m_status; }

    // Before the receipt is stored: false when its number is held by another receipt and the
    // operator chose not to print.
    bool confirmNumber() override;
    // After the receipt is stored: remembers it as stored, not yet issued.
    void stored() override;
    // Right before the stored receipt leaves for the customer (its preview prints or exports it):
    // keeps it in the journal, as a new receipt or a reprint. Throws Error when neither the
    // journal nor its outbox takes it; then nothing must leave.
    void issue() override;
    // 清空: the next number after the last receipt issued here, else after the journal's newest,
    // into 发票号码. Never throws; an empty journal proposes nothing. Returns what the operator
    // must know when no number could be checked against the journal (empty otherwise).
    QString proposeNextNumber() override;
    // Where the journal is, as the help names it.
    QString journalPlace() const override;
    // The key that opens 票据记录.
    static QKeySequence windowKey() { return QKeySequence(Qt::CTRL | Qt::Key_J); }
    // The key of 批量打印… (the main window has no menu for it).
    static QKeySequence batchPrintKey() { return QKeySequence(Qt::CTRL | Qt::Key_B); }
    QKeySequence journalKey() const override { return windowKey(); }
    QKeySequence batchKey() const override { return batchPrintKey(); }

    // Fills the entry form with a receipt of the journal: as it was (to print it again) or as a
    // new receipt (today's date, no number).
    void openReceipt(const JournalRecord &record, bool asNew);

    void showWindow();
    // 批量打印…: receipts from a file, or the journal's receipts given (printed again), journaled
    // here as they are printed.
    void showBatch(const QList<JournalRecord> &reprints = {});
    JournalWindow *window() const;

private:
    // Reads from a shared journal are skipped for a while after the server was away, so that
    // typing is never held up by connection attempts.
    bool readable() const;
    void readFailed(const QString &message);
    void showStatus();
    void attachItemCompleter(QLineEdit *editor, int column, int row);
    void customerEdited(const QString &text);
    void customerChosen(const QString &name);

    MainWindow *m_mainWindow;
    std::unique_ptr<Journal> m_journal;
    JournalSyncer *m_syncer = nullptr;
    JournalWriter *m_writer = nullptr;
    QToolButton *m_button = nullptr;
    QLabel *m_status = nullptr;
    QStringListModel *m_customers = nullptr;
    QPointer<JournalWindow> m_window;
    QDeadlineTimer m_offline{0};
    int m_pending = 0;
    QString m_error;
    QString m_filledAddress;       // what the last customer pick put into 地址
    QString m_reprintFingerprint;  // the receipt opened to be printed again
    std::optional<JournalRecord> m_stored; // what the print command stored last
    QString m_lastIssuedNumber;    // of the last new receipt issued here
};

/*
 * Joins the main entry form to the receipt journal: a reading Journal, a JournalWriter that
 * records each print, and, for a shared journal, a JournalSyncer that sends pending entries.
 * Customer and item completers, number checks and number proposals all read through the journal,
 * and each failed read marks a shared journal offline for a minute. Meanwhile m_error and
 * m_pending feed the toolbar status. stored() must run before issue(), which writes the entry and
 * throws before printing when that fails. openReceipt sets the fingerprint that lets issue() tell
 * a reprint from a new receipt.
 */
#include "mainwindowjournal.h"

#include "journalicon.h"
#include "journallistmodel.h"
#include "journalwindow.h"
#include "ui/batch/batchprintdialog.h"

#include "batch/receiptbatch.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "journal/journal.h"
#include "journal/journalsettings.h"
#include "journal/journalsyncer.h"
#include "journal/journalwriter.h"
#include "ui/itemgrid/itemgridview.h"
#include "ui/common/errorbox.h"
#include "ui/mainwindow/mainwindow.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>

namespace {

// The most names a single completion lookup asks the journal for.
constexpr int CompletionRows = 20;
// After the shared journal's server was away, reads wait this long before trying again.
constexpr int OfflineMs = 60 * 1000;

// Unfiltered completion shows the model's list as it is, since the journal has already matched it
// against the typed text.
QCompleter *makeCompleter(QStringListModel *model)
{
    auto *completer = new QCompleter(model);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setMaxVisibleItems(10);
    return completer;
}

// The popup offers what the journal knows; the text changes only when the operator picks one.
void offer(QCompleter *completer, QStringListModel *model, const QStringList &names, const QString &typed)
{
    // Only an exact match of the typed text is removed; other names that contain it stay on offer.
    QStringList offered = names;
    offered.removeAll(typed); // nothing to pick when the text already is the name
    model->setStringList(offered);
    if (offered.isEmpty() || typed.trimmed().isEmpty())
        completer->popup()->hide();
    else
        completer->complete();
}

} // namespace

// Sets up the journal, writer, toolbar button, batch shortcut, status label and completers, and
// the syncer when the journal is shared, then registers itself with the form as its receipt
// journal.
MainWindowJournal::MainWindowJournal(MainWindow *mainWindow)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
{
    // The journal beside the database is the fallback: when the configured location cannot be
    // resolved, that fallback is used and the error shows in the status.
    JournalLocation location = JournalLocation::besideDatabase(mainWindow->databasePath());
    try {
        location = Journal::locationFor(JournalSettings::url(), mainWindow->databasePath());
    } catch (const Error &error) {
        m_error = error.message();
    }
    m_journal = std::make_unique<Journal>(location, mainWindow->databasePath());
    m_journal->database().setConnectTimeout(2);
    // Issued receipts are written on the writer's thread; this journal's connection only reads.
    m_writer = new JournalWriter(location, mainWindow->databasePath(), this);

    m_button = mainWindow->addToolButton(u"journalButton"_qs, u"票据记录"_qs, JournalIcon::icon());
    connect(m_button, &QToolButton::clicked, this,
            ErrorBox::command(mainWindow, [this] { showWindow(); }));
    mainWindow->bindKey(m_button, u"票据记录"_qs, windowKey());
    auto *batch = new QShortcut(batchPrintKey(), mainWindow);
    batch->setObjectName(u"batchKey"_qs);
    connect(batch, &QShortcut::activated, this, [this] { showBatch(); });

    m_status = new QLabel;
    m_status->setObjectName(u"JournalStatus"_qs);
    m_status->setContentsMargins(8, 0, 8, 0);
    mainWindow->addToolBarWidget(m_status);

    // 顾客名称 completes from earlier customers; a pick fills 地址.
    m_customers = new QStringListModel(this);
    QCompleter *customers = makeCompleter(m_customers);
    mainWindow->setCustomerCompleter(customers);
    // Empty text or an offline journal hides the popup without a read; a failed read marks the
    // journal offline, so the next minute of typing does not wait on the server.
    connect(mainWindow, &MainWindow::customerEdited, this, [this, customers](const QString &text) {
        if (!readable() || text.trimmed().isEmpty()) {
            customers->popup()->hide();
            return;
        }
        try {
            offer(customers, m_customers, m_journal->database().customers(text, CompletionRows),
                  text);
        } catch (const Error &error) {
            readFailed(error.message());
        }
    });
    connect(customers, qOverload<const QString &>(&QCompleter::activated), this,
            &MainWindowJournal::customerChosen);

    connect(&mainWindow->gridView(), &ItemGridView::editorCreated, this,
            &MainWindowJournal::attachItemCompleter);

    // A negative pending count from the syncer keeps the last known count. An empty error clears
    // m_error, whatever set it.
    if (m_journal->isShared()) {
        m_syncer = new JournalSyncer(m_journal->location(), mainWindow->databasePath(), this);
        connect(m_syncer, &JournalSyncer::synced, this, [this](int pending, const QString &error) {
            if (pending >= 0)
                m_pending = pending;
            m_error = error.isEmpty() ? QString() : u"票据记录暂时无法发送到 %1：%2"_qs.arg(m_journal->location().display(), error);
            showStatus();
        });
        try {
            m_pending = m_journal->pendingCount();
        } catch (const Error &error) {
            m_error = error.message();
        }
    }
    showStatus();
    mainWindow->setReceiptJournal(this);
}

// Parented to the form through the constructor, so the form owns and deletes it.
MainWindowJournal *MainWindowJournal::attach(MainWindow &form)
{
    return new MainWindowJournal(&form);
}

MainWindowJournal::~MainWindowJournal()
{
    // The window reads through this object's journal: it goes first.
    delete m_window;
}

// A journal beside the database is always read; a shared one only once the offline wait set by
// readFailed has run out.
bool MainWindowJournal::readable() const
{
    return !m_journal->isShared() || m_offline.hasExpired();
}

// For a shared journal, the connection is closed and reads pause for OfflineMs, one minute; a
// local journal only records the message.
void MainWindowJournal::readFailed(const QString &message)
{
    if (m_journal->isShared()) {
        m_offline = QDeadlineTimer(OfflineMs);
        m_journal->database().close();
    }
    m_error = message;
    showStatus();
}

// An error adds a red marker, and the message itself goes to the tooltip. A shared journal also
// shows its pending count, so an error with 3 pending reads as the marker, "，" and "待发送 3 张".
void MainWindowJournal::showStatus()
{
    QString text;
    if (!m_error.isEmpty())
        text = u"<span style='color:#b00000'>票据记录有问题</span>"_qs;
    if (m_journal->isShared()) {
        const QString pending = m_pending > 0 ? u"待发送 %1 张"_qs.arg(m_pending) : u"票据记录已发送"_qs;
        text = text.isEmpty() ? pending : text + u"，"_qs + pending;
    }
    m_status->setText(text);
    m_status->setToolTip(m_error.isEmpty() ? m_journal->location().display() : m_error);
}

// The name is set even when the journal cannot be read; only the address lookup is skipped then.
void MainWindowJournal::customerChosen(const QString &name)
{
    ReceiptHeader header = m_mainWindow->header();
    header.customer = name;
    m_mainWindow->setHeader(header);
    if (!readable())
        return;
    try {
        const std::optional<QString> address = m_journal->database().addressOf(name);
        // 地址 takes the customer's latest address unless the operator typed one of their own.
        if (address && (header.address.trimmed().isEmpty() || header.address == m_filledAddress)) {
            header.address = *address;
            m_mainWindow->setHeader(header);
            m_filledAddress = *address;
        }
    } catch (const Error &error) {
        readFailed(error.message());
    }
}

// Only editors in the item column get a completer. Its model and completer are parented to the
// editor, so they go away with it, and the row is fixed when the editor is created.
void MainWindowJournal::attachItemCompleter(QLineEdit *editor, int column, int row)
{
    if (column != ItemGrid::ItemColumn)
        return;
    auto *model = new QStringListModel(editor);
    QCompleter *completer = makeCompleter(model);
    completer->setParent(editor);
    completer->setWidget(editor);
    connect(editor, &QLineEdit::textEdited, completer, [this, completer, model](const QString &text) {
        if (!readable() || text.trimmed().isEmpty()) {
            completer->popup()->hide();
            return;
        }
        try {
            offer(completer, model, m_journal->database().items(text, CompletionRows), text);
        } catch (const Error &error) {
            readFailed(error.message());
        }
    });
    connect(completer, qOverload<const QString &>(&QCompleter::activated), editor,
            [this, editor, row](const QString &item) {
        ItemGrid &grid = m_mainWindow->grid();
        editor->setText(item);
        grid.setCell(ItemGrid::ItemColumn, row, item);
        // The picked item is already in the grid, so an unreadable journal only skips filling the
        // unit and price.
        if (!readable())
            return;
        try {
            // 单位 and 单价 from the item's latest line, where the operator has not typed them.
            if (const auto defaults = m_journal->database().itemDefaults(item)) {
                if (ItemGrid::isBlank(grid.cell(ItemGrid::UnitColumn, row)))
                    grid.setCell(ItemGrid::UnitColumn, row, defaults->first);
                if (ItemGrid::isBlank(grid.cell(ItemGrid::PriceColumn, row)))
                    grid.setCell(ItemGrid::PriceColumn, row, defaults->second);
            }
        } catch (const Error &error) {
            readFailed(error.message());
        }
    });
}

// Printing goes ahead, returning true, when the number is blank, the journal cannot be read or the
// check fails. The operator is asked only when another receipt with a different fingerprint holds
// the number, and the default answer is No.
bool MainWindowJournal::confirmNumber()
{
    const ReceiptHeader header = m_mainWindow->header();
    if (header.number.trimmed().isEmpty() || !readable())
        return true;
    try {
        const JournalRecord record = JournalRecord::fromReceipt(header, m_mainWindow->grid());
        if (!m_journal->database().numberHeldByOther(header.number, record.fingerprint()))
            return true;
    } catch (const Error &error) {
        readFailed(error.message());
        return true;
    }
    const auto answer = QMessageBox::question(
        m_mainWindow, ErrorBox::caption(QCoreApplication::applicationFilePath()),
        u"发票号码“%1”已用于另一张票据。仍要用这个号码打印吗？"_qs.arg(header.number),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// The snapshot that issue() records; without it, issue() throws.
void MainWindowJournal::stored()
{
    m_stored = JournalRecord::fromReceipt(m_mainWindow->header(), m_mainWindow->grid());
}

// Records the stored receipt as a new print entry and waits for the writer. A failed write throws,
// so the caller neither prints nor exports. It then updates the pending count, the error, the last
// issued number and the open list.
void MainWindowJournal::issue()
{
    if (!m_stored)
        throw Error(u"没有已保存的票据可以打印。"_qs);
    // Each print of it is an entry of its own: the journal tells a reprint by the receipt's
    // fingerprint, and keeps each print once by its id.
    const JournalRecord record = m_stored->newPrint();
    const bool reprint = !m_reprintFingerprint.isEmpty() && record.fingerprint() == m_reprintFingerprint;
    // The print waits for its own entry to be durable; the window goes on painting meanwhile,
    // and a wait long enough to notice is shown.
    const JournalWriter::Outcome written = JournalWriter::await(m_writer->write({record}), [this](bool waiting) {
        if (waiting) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            m_status->setText(u"正在记入票据记录…"_qs);
        } else {
            QGuiApplication::restoreOverrideCursor();
            showStatus();
        }
    });
    if (!written.error.isEmpty()) {
        m_error = u"票据记录失败，这张票据没有记入：%1"_qs.arg(written.error);
        showStatus();
        throw Error(u"这张票据未能记入票据记录，所以没有打印或导出：%1"_qs.arg(written.error));
    }
    if (m_journal->isShared()) {
        m_pending = written.pending;
        m_syncer->syncSoon();
    }
    // For a shared journal, only an earlier failed write is cleared here; send errors from the
    // syncer stay until it reports otherwise.
    if (!m_journal->isShared() || m_error.startsWith(u"票据记录失败"_qs))
        m_error.clear();
    // Reprints and blank numbers do not move m_lastIssuedNumber, so the next proposal still
    // follows the last new receipt.
    if (!reprint && !record.header.number.trimmed().isEmpty())
        m_lastIssuedNumber = record.header.number;
    // The receipt is kept: a list that cannot be read again now must not stop it from leaving.
    if (m_window) {
        try {
            m_window->refresh();
        } catch (const Error &error) {
            readFailed(error.message());
        }
    }
    showStatus();
}

// Returns an empty string when it filled in a number or had nothing to base one on, and otherwise
// returns a notice for the operator. The base is the last number issued on this seat, or else the
// number of the journal's first record.
QString MainWindowJournal::proposeNextNumber()
{
    // A number that cannot be checked against the journal (another seat may hold or be about to
    // print it) is not proposed: the operator is told why and fills it in.
    const auto unchecked = [this](const QString &reason) {
        QString notice = u"没有填入下一个发票号码：无法向票据记录 %1 确认哪个号码可用（%2）。请核对后自己填写号码"_qs
                             .arg(m_journal->location().display(), reason);
        if (!m_lastIssuedNumber.isEmpty())
            notice += u"；本机上一张是 %1"_qs.arg(m_lastIssuedNumber);
        return notice + u"。"_qs;
    };
    if (!readable())
        return unchecked(m_error.isEmpty() ? u"服务器暂时连不上"_qs : m_error);
    try {
        QString after = m_lastIssuedNumber;
        if (after.isEmpty()) {
            // An empty filter with a limit of 1 gives the first record in the journal's order,
            // which is its newest print.
            const QList<JournalRecord> newest = m_journal->database().search({}, 1);
            if (!newest.isEmpty())
                after = newest.front().header.number;
        }
        if (after.trimmed().isEmpty())
            return {};
        const QString next = m_journal->database().proposeNumber(after);
        if (next.isEmpty())
            return {};
        ReceiptHeader header = m_mainWindow->header();
        header.number = next;
        m_mainWindow->setHeader(header);
        return {};
    } catch (const Error &error) {
        readFailed(error.message());
        return unchecked(error.message());
    }
}

QString MainWindowJournal::journalPlace() const
{
    return m_journal->location().display();
}

// Opening as new clears the number and dates the receipt today, so it is not taken for a reprint.
// Clearing m_filledAddress makes the opened address count as the operator's own.
void MainWindowJournal::openReceipt(const JournalRecord &record, bool asNew)
{
    record.fillGrid(m_mainWindow->grid());
    m_mainWindow->gridView().fitAfterReset();
    ReceiptHeader header = record.header;
    if (asNew) {
        header.invoiceDate = QDate::currentDate();
        header.number.clear();
    }
    m_mainWindow->setHeader(header);
    m_filledAddress.clear();
    // Only a reprint keeps the fingerprint, which lets issue() treat a print of it as a reprint.
    m_reprintFingerprint = asNew ? QString() : record.fingerprint();
    m_mainWindow->activateWindow();
}

// The window is built once, after the database opens; an open that fails marks the journal offline
// and rethrows to the caller. Its protected files are the journal's files plus the template.
void MainWindowJournal::showWindow()
{
    if (!m_window) {
        try {
            m_journal->database().open();
        } catch (const Error &error) {
            readFailed(error.message());
            throw;
        }
        m_window = new JournalWindow(m_journal->database(), m_mainWindow);
        m_window->setTemplatePath(m_mainWindow->templatePath());
        m_window->setProtectedFiles(m_journal->files() + QStringList{m_mainWindow->templatePath()});
        connect(m_window, &JournalWindow::openRequested, this,
                ErrorBox::command(m_window, [this](const JournalRecord &record, bool asNew) {
                    openReceipt(record, asNew);
                }));
        connect(m_window, &JournalWindow::batchRequested, this, [this] { showBatch(); });
        connect(m_window, &JournalWindow::batchReprintRequested, this,
                [this](const QList<JournalRecord> &records) { showBatch(records); });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // From the keyboard: the list has the focus, its newest receipt selected (Enter reprints it,
    // Delete voids it, Esc closes).
    if (!m_window->view()->currentIndex().isValid() && m_window->model().rowCount() > 0)
        m_window->view()->setCurrentIndex(m_window->model().index(0, 0));
    m_window->view()->setFocus(Qt::OtherFocusReason);
}

// The dialog is parented to the journal window while that window is active, and to the form
// otherwise. Selected reprints arrive preloaded, and the dialog runs modally.
void MainWindowJournal::showBatch(const QList<JournalRecord> &reprints)
{
    QWidget *parent = m_window && m_window->isActiveWindow() ? static_cast<QWidget *>(m_window)
                                                             : static_cast<QWidget *>(m_mainWindow);
    BatchPrintDialog dialog(*m_journal, m_mainWindow->databasePath(), m_mainWindow->templatePath(), parent);
    if (!reprints.isEmpty())
        dialog.openReceipts(ReceiptBatch::fromJournal(reprints),
                            u"票据记录中选中的 %1 张票据"_qs.arg(reprints.size()));
    connect(&dialog, &BatchPrintDialog::issued, this, [this] {
        // m_syncer exists only for a shared journal, which is why the sync and pending count are
        // guarded here.
        if (m_journal->isShared()) {
            try {
                m_pending = m_journal->pendingCount();
            } catch (const Error &error) {
                m_error = error.message();
            }
            m_syncer->syncSoon();
        }
        if (m_window)
            m_window->refresh();
        showStatus();
    });
    dialog.exec();
}

JournalWindow *MainWindowJournal::window() const
{
    return m_window;
}

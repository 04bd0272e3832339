/*
 * Runs the 票据记录 window: a row of filter controls over a table of the journal's receipts, a summary
 * label, and buttons that act on the selected row or export the listed receipts. Every filter edit
 * restarts a short single-shot timer, and its timeout calls refresh, which feeds the same
 * JournalFilter to the list model and to the journal's summary. Reopening, copying and batch
 * reprints leave the window only as signals, so whoever owns the window does the printing. Voiding
 * goes straight to the journal and then lists afresh, and the exports write exactly what the
 * current filter selects.
 */
#include "journalwindow.h"

#include "journallistmodel.h"
#include "journalpdf.h"

#include "core/error.h"
#include "ui/designer/windowplacement.h"
#include "journal/journalcsv.h"
#include "core/outputpath.h"
#include "journal/journaldatabase.h"
#include "journal/scannednumbers.h"
#include "ui/common/errorbox.h"
#include "journal/journalxlsx.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QUrl>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::optional<double> amountFrom(const QLineEdit *edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// Builds the filter row, the table and the button row, wires each filter control to the debounce
// timer, and lists once before the saved window placement is restored.
JournalWindow::JournalWindow(JournalDatabase &journal, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_journal(journal)
    , m_model(new JournalListModel(journal, this))
{
    setObjectName(u"JournalWindow"_qs);
    setWindowTitle(u"票据记录"_qs);

    const QDate today = QDate::currentDate();
    dateCheck = new QCheckBox(u"开票日期"_qs, this);
    // The date range starts at the first of the current month and ends today, but both edits stay
    // disabled until the date box is ticked, because filter() ignores them while it is unticked.
    fromEdit = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    toEdit = new QDateEdit(today, this);
    for (QDateEdit *edit : {fromEdit, toEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_qs);
        edit->setEnabled(false);
    }
    auto *todayButton = new QPushButton(u"今天"_qs, this);
    auto *monthButton = new QPushButton(u"本月"_qs, this);
    textEdit = new QLineEdit(this);
    textEdit->setPlaceholderText(u"顾客、项目、号码或备注"_qs);
    textEdit->setClearButtonEnabled(true);
    textEdit->setMinimumWidth(140);
    minEdit = new QLineEdit(this);
    maxEdit = new QLineEdit(this);
    minEdit->setPlaceholderText(u"最小"_qs);
    maxEdit->setPlaceholderText(u"最大"_qs);
    minEdit->setFixedWidth(70);
    maxEdit->setFixedWidth(70);

    auto *filters = new QHBoxLayout;
    filters->addWidget(dateCheck);
    filters->addWidget(fromEdit);
    filters->addWidget(new QLabel(u"至"_qs, this));
    filters->addWidget(toEdit);
    filters->addWidget(todayButton);
    filters->addWidget(monthButton);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(u"查找："_qs, this));
    filters->addWidget(textEdit, 1);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(u"金额："_qs, this));
    filters->addWidget(minEdit);
    filters->addWidget(new QLabel(u"至"_qs, this));
    filters->addWidget(maxEdit);

    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl and Shift pick several receipts to print again as one batch.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 shows no arrow and matches the model's -1 order, the journal's own order, so the
    // list opens newest print first until a header is clicked.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->horizontalHeader()->setSectionResizeMode(JournalListModel::ItemsColumn, QHeaderView::Stretch);
    m_view->setColumnWidth(JournalListModel::DateColumn, 90);
    m_view->setColumnWidth(JournalListModel::NumberColumn, 100);
    m_view->setColumnWidth(JournalListModel::CustomerColumn, 160);
    m_view->setColumnWidth(JournalListModel::TotalColumn, 90);
    m_view->setColumnWidth(JournalListModel::PrintedColumn, 130);
    m_view->setColumnWidth(JournalListModel::ReprintColumn, 44);
    m_view->setColumnWidth(JournalListModel::StateColumn, 90);

    m_summary = new QLabel(this);
    m_summary->setObjectName(u"JournalSummary"_qs);
    auto *reprintButton = new QPushButton(u"打开重印"_qs, this);
    auto *copyButton = new QPushButton(u"复制为新票据"_qs, this);
    auto *voidButton = new QPushButton(u"作废…"_qs, this);
    voidButton->setObjectName(u"voidButton"_qs);
    voidButton->setToolTip(u"作废选中的票据（Delete）：它留在记录中并注明原因，不再计入张数和合计"_qs);
    reprintButton->setToolTip(u"把选中的票据放回录入窗口，以便重印（Enter）"_qs);
    auto *csvButton = new QPushButton(u"导出 CSV…"_qs, this);
    auto *pdfButton = new QPushButton(u"导出 PDF…"_qs, this);
    auto *xlsxButton = new QPushButton(u"导出 Excel…"_qs, this);
    xlsxButton->setObjectName(u"xlsxButton"_qs);
    xlsxButton->setToolTip(u"导出为 Excel 工作簿（.xlsx）：号码保留前导零，金额为两位小数的数字"_qs);
    auto *batchButton = new QPushButton(u"批量打印…"_qs, this);
    batchButton->setObjectName(u"batchButton"_qs);
    batchButton->setToolTip(u"从表格（CSV、Excel）或 JSON 行文件一次打印多张票据（%1）"_qs
                                .arg(QKeySequence(Qt::CTRL | Qt::Key_B).toString(QKeySequence::NativeText)));
    auto *reprintSelectionButton = new QPushButton(u"重印所选…"_qs, this);
    reprintSelectionButton->setObjectName(u"reprintSelectionButton"_qs);
    reprintSelectionButton->setToolTip(u"把选中的几张票据作为一批重印（按住 Ctrl 或 Shift 选多张）"_qs);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(batchButton);
    buttons->addWidget(reprintSelectionButton);
    buttons->addWidget(reprintButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(voidButton);
    buttons->addWidget(csvButton);
    buttons->addWidget(xlsxButton);
    buttons->addWidget(pdfButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    // Typing settles before the journal is asked.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    // Each change restarts the 250 ms single shot, so quickly typing three letters reads the
    // journal once, 250 ms after the last key.
    m_refreshTimer->setInterval(250);
    connect(m_refreshTimer, &QTimer::timeout, this, ErrorBox::command(this, [this] { refresh(); }));
    auto later = [this] { m_refreshTimer->start(); };
    connect(dateCheck, &QCheckBox::toggled, this, [this, later](bool on) {
        fromEdit->setEnabled(on);
        toEdit->setEnabled(on);
        later();
    });
    connect(fromEdit, &QDateEdit::dateChanged, this, later);
    connect(toEdit, &QDateEdit::dateChanged, this, later);
    connect(textEdit, &QLineEdit::textChanged, this, later);
    connect(minEdit, &QLineEdit::textChanged, this, later);
    connect(maxEdit, &QLineEdit::textChanged, this, later);
    // Setting the dates fires dateChanged, which schedules a refresh; setChecked fires toggled and
    // enables the edits only when the box was unticked.
    connect(todayButton, &QPushButton::clicked, this, [this] {
        const QDate today = QDate::currentDate();
        fromEdit->setDate(today);
        toEdit->setDate(today);
        dateCheck->setChecked(true);
    });
    connect(monthButton, &QPushButton::clicked, this, [this] {
        const QDate today = QDate::currentDate();
        fromEdit->setDate(QDate(today.year(), today.month(), 1));
        // Covers the whole month, days still ahead included: on day 10 of a 30-day month the range
        // becomes day 1 to day 30.
        toEdit->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
        dateCheck->setChecked(true);
    });
    // The model reports through this signal only the journal reads it could not finish while
    // sorting; the list keeps its previous rows.
    connect(m_model, &JournalListModel::listFailed, this, [this](const QString &message) {
        QMessageBox::warning(this, windowTitle(), u"无法按这一栏排列票据记录：%1"_qs.arg(message));
    });
    // A keyboard-wedge scanner types a code's content and Enter: the receipt it names opens.
    connect(textEdit, &QLineEdit::returnPressed, this,
            ErrorBox::command(this, [this] { openScanned(); }));
    // Enter (or a double click) opens the receipt to be printed again.
    connect(m_view, &QTableView::activated, this, [this] { openCurrent(false); });
    connect(reprintButton, &QPushButton::clicked, this, [this] { openCurrent(false); });
    connect(copyButton, &QPushButton::clicked, this, [this] { openCurrent(true); });
    connect(voidButton, &QPushButton::clicked, this, &JournalWindow::askVoid);
    connect(csvButton, &QPushButton::clicked, this, &JournalWindow::chooseCsv);
    connect(pdfButton, &QPushButton::clicked, this, &JournalWindow::choosePdf);
    connect(xlsxButton, &QPushButton::clicked, this, &JournalWindow::chooseXlsx);
    connect(batchButton, &QPushButton::clicked, this, &JournalWindow::batchRequested);
    connect(reprintSelectionButton, &QPushButton::clicked, this, &JournalWindow::reprintSelection);

    // Lists now so the window opens filled; an Error from the journal leaves this constructor
    // unfinished and reaches the caller.
    refresh();
    // The size and place it was closed at, within the screen.
    designer::WindowPlacement::restore(this, QSettings(u"piaoju"_qs, u"piaoju"_qs), u"Journal"_qs,
                                       QSize(920, 560));
}

// Saves the placement on every hide, closing included, so the next window opens at the same size
// and position.
void JournalWindow::hideEvent(QHideEvent *event)
{
    QSettings settings(u"piaoju"_qs, u"piaoju"_qs);
    designer::WindowPlacement::save(this, settings, u"Journal"_qs);
    QWidget::hideEvent(event);
}

void JournalWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc closes, as the program's dialogs do; Delete voids the selected receipt.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        askVoid();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The dates count only while the box is ticked, and the text goes to the filter untrimmed. Each
// amount bound is optional on its own, so "100" in the minimum alone lists every total of 100 or
// more.
JournalFilter JournalWindow::filter() const
{
    JournalFilter filter;
    if (dateCheck->isChecked()) {
        filter.from = fromEdit->date();
        filter.to = toEdit->date();
    }
    filter.text = textEdit->text();
    filter.minTotal = amountFrom(minEdit);
    filter.maxTotal = amountFrom(maxEdit);
    return filter;
}

QString JournalWindow::summaryText() const
{
    return m_summary->text();
}

// Stopping the timer drops a pending debounced refresh, so a direct call does not trigger a second
// read. The summary comes from the journal for the same filter, so it counts the whole filtered
// list, not only the pages loaded so far. It is formatted in the C locale with two decimals, so a
// sum of 1234.5 shows as 1234.50.
void JournalWindow::refresh()
{
    m_refreshTimer->stop();
    const JournalFilter current = filter();
    m_model->setFilter(current);
    const JournalSummary summary = m_journal.summary(current);
    m_summary->setText(u"共 %1 张，合计 %2 元"_qs.arg(summary.count).arg(QLocale::c().toString(summary.sum, 'f', 2)));
}

void JournalWindow::openCurrent(bool asNew)
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    Q_EMIT openRequested(m_model->record(current.row()), asNew);
}

// Lists first, so the table shows what the scanned text finds. The search for the scanned receipt
// covers only rows already loaded, since the model reads a page at a time. A receipt beyond them
// opens without a selected row, and a text that names no receipt opens nothing.
void JournalWindow::openScanned()
{
    refresh();
    const std::optional<JournalRecord> scanned = ScannedNumbers::receipt(m_journal, textEdit->text());
    if (!scanned)
        return; // the list shows what the text finds
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->record(row).id == scanned->id) {
            m_view->selectRow(row);
            break;
        }
    }
    Q_EMIT openRequested(*scanned, false);
}

qint64 JournalWindow::exportCsv(const QString &path)
{
    return JournalCsv::exportTo(m_journal, filter(), path, m_protectedFiles);
}

// The output path is checked against the journal's files and the protected ones before the journal
// is read, so a forbidden path fails before any record is gathered. Every record the filter
// selects is then collected in memory, not only the rows shown.
int JournalWindow::exportPdf(const QString &path)
{
    OutputPath::check(path, m_journal.files() + m_protectedFiles);
    QList<JournalRecord> records;
    m_journal.forEach(filter(), [&records](const JournalRecord &record) { records.append(record); });
    return JournalPdf::exportTo(records, m_templatePath, path, m_journal.files() + m_protectedFiles);
}

// When the platform reports no documents folder, the dialogs start in the home folder instead.
QString JournalWindow::exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void JournalWindow::chooseCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, u"导出 CSV"_qs,
                                                      QDir(exportFolder()).filePath(u"票据记录.csv"_qs),
                                                      u"CSV (*.csv)"_qs);
    // An empty path means the dialog was cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    try {
        const qint64 count = exportCsv(path);
        exported(u"%1 张票据"_qs.arg(count), path);
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

void JournalWindow::choosePdf()
{
    const QString path = QFileDialog::getSaveFileName(this, u"导出 PDF"_qs,
                                                      QDir(exportFolder()).filePath(u"票据记录.pdf"_qs),
                                                      u"PDF (*.pdf)"_qs);
    if (path.isEmpty())
        return;
    try {
        const int pages = exportPdf(path);
        exported(u"%1 页"_qs.arg(pages), path);
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

qint64 JournalWindow::exportXlsx(const QString &path)
{
    return JournalXlsx::exportTo(m_journal, filter(), path, m_protectedFiles);
}

void JournalWindow::chooseXlsx()
{
    const QString path = QFileDialog::getSaveFileName(this, u"导出 Excel"_qs,
                                                      QDir(exportFolder()).filePath(u"票据记录.xlsx"_qs),
                                                      u"Excel 工作簿 (*.xlsx)"_qs);
    if (path.isEmpty())
        return;
    try {
        // The extension is added only when it is missing, ignoring case: "list.XLSX" is kept as it
        // is, while "list" becomes "list.xlsx".
        const qint64 count = exportXlsx(path.endsWith(u".xlsx"_qs, Qt::CaseInsensitive) ? path : path + u".xlsx"_qs);
        exported(u"%1 张票据"_qs.arg(count), path);
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

// A modal information box; its extra button opens the folder that holds the file, which is the
// absolute path of the file's directory.
void JournalWindow::exported(const QString &what, const QString &path)
{
    QMessageBox box(QMessageBox::Information, windowTitle(),
                    u"已导出 %1 到\n%2"_qs.arg(what, QDir::toNativeSeparators(path)), QMessageBox::Ok, this);
    box.setObjectName(u"exportedBox"_qs);
    QPushButton *open = box.addButton(u"打开文件夹"_qs, QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// The record is copied before voiding because refresh rebuilds the model's list, which could leave
// a reference pointing at a row that no longer exists. The id is passed without braces. This
// method does not ask for confirmation; askVoid is the path that does.
void JournalWindow::voidCurrent(const QString &reason)
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        throw Error(u"请先在列表中选中要作废的票据。"_qs);
    const JournalRecord record = m_model->record(current.row());
    m_journal.voidReceipt(record.id.toString(QUuid::WithoutBraces), reason);
    refresh();
}

// Rows are sorted by row number because selectedRows follows the order the rows were selected in.
// Every void receipt is gathered before throwing, so the message names them all, joined by 、, and
// none is returned.
QList<JournalRecord> JournalWindow::selectedForReprint() const
{
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        throw Error(u"请先在列表中选中要重印的票据（按住 Ctrl 或 Shift 可以选多张）。"_qs);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<JournalRecord> records;
    QStringList voided;
    for (const QModelIndex &row : std::as_const(rows)) {
        records << m_model->record(row.row());
        if (records.last().isVoid())
            voided << records.last().header.number;
    }
    if (!voided.isEmpty())
        throw Error(u"已作废的票据不能重印：%1。请取消选中它们。"_qs.arg(voided.join(u"、"_qs)));
    return records;
}

void JournalWindow::reprintSelection()
{
    try {
        Q_EMIT batchReprintRequested(selectedForReprint());
    } catch (const Error &error) {
        QMessageBox::information(this, windowTitle(), error.message());
    }
}

// A missing selection or an already void receipt gets an information box and no question.
// Cancelling the reason dialog leaves the receipt as it is, while OK passes whatever was typed,
// even nothing. An Error from the journal shows as a warning.
void JournalWindow::askVoid()
{
    try {
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid()) {
            QMessageBox::information(this, windowTitle(), u"请先在列表中选中要作废的票据。"_qs);
            return;
        }
        const JournalRecord record = m_model->record(current.row());
        if (record.isVoid()) {
            QMessageBox::information(this, windowTitle(), u"票据 %1 已经作废。"_qs.arg(record.header.number));
            return;
        }
        bool ok = false;
        const QString reason = QInputDialog::getText(
            this, u"作废票据"_qs,
            u"作废票据 %1（%2，%3 元）。作废的原因："_qs.arg(record.header.number, record.header.customer, record.total),
            QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
        voidCurrent(reason);
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

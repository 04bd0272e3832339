/*
 * A three-page dialog (file, column mapping, result) that prints every receipt in a CSV, xlsx or
 * JSON-lines file. openFile reads the file with BatchFile::read. JSON lines go straight to
 * check(); tables go to the mapping page, prefilled from ColumnMemory. check builds a
 * ReceiptBatch, numbers it against the journal's database and hands refusals or conflicts to
 * showResult. preview loads the template, wraps the receipts in a BatchDataset and runs
 * PreviewWindow, whose issue handler refuses incomplete preparations and otherwise issues the
 * batch through BatchIssue. Every entry point resets the shared state (m_batch, m_conflicts, the
 * status line) first, so a failed step never leaves an older batch printable.
 */
#include "ui/batch/batchprintdialog.h"

#include "ui/batch/columnmappingview.h"

#include "batch/batchdataset.h"
#include "batch/batchissue.h"
#include "batch/batchnumbering.h"
#include "batch/columnmatch.h"
#include "batch/columnmemory.h"
#include "core/error.h"
#include "journal/journal.h"
#include "form/continuousform.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "ui/preview/previewwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Always two decimals, so 12.5 shows as "12.50" in the summary total.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// The wait cursor while a file is read or checked, whatever way that ends.
class BusyCursor
{
public:
    // Qt stacks override cursors, so each push here is matched by exactly one restore in the
    // destructor, even when a read or check throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // Not copyable: a copy would restore the cursor a second time.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// One key, so chooseFile reads back the same folder it saved after the last choice.
const QString &lastFolderKey()
{
    static const QString key = QStringLiteral("BatchPrint/lastFolder");
    return key;
}

} // namespace

BatchPrintDialog::BatchPrintDialog(Journal &journal, QString databasePath, QString templatePath,
                                   QWidget *parent)
    : QDialog(parent)
    , m_journal(journal)
    , m_databasePath(std::move(databasePath))
    , m_templatePath(std::move(templatePath))
{
    setObjectName(QStringLiteral("batchPrintDialog"));
    setWindowTitle(QStringLiteral("批量打印"));
    resize(900, 600);

    m_fileLabel = new QLabel(QStringLiteral("还没有选择文件。"), this);
    m_fileLabel->setObjectName(QStringLiteral("batchFileLabel"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *chooseButton = new QPushButton(QStringLiteral("选择文件…"), this);
    chooseButton->setObjectName(QStringLiteral("chooseFileButton"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileLabel, 1);
    fileRow->addWidget(chooseButton);

    // The first page says what a batch file is; the second maps its columns; the third shows
    // what was found.
    auto *intro = new QLabel(
        QStringLiteral("选择一个表格文件（CSV 或 Excel 的 .xlsx）或 JSON 行文件，一次打印其中的全部票据。\n\n"
                       "表格的第一行写列名，例如：开票时间、发票号码、顾客名称、地址、项目、单位、数量、单价、金额。"
                       "每一行是一行项目；发票号码相同的相邻各行合为一张票据（最多 8 行），发票号码空着的行各是一张票据，"
                       "由程序接着票据记录编号。\n\n"
                       "列名不同也可以（客户、单号、品名……）：下一步会列出每一列和它对应的字段，可以修改，"
                       "同样列名的文件以后会照此对应。\n\n"
                       "打印前会检查每一张票据；有一行不对，就一张也不打印，并指出行和列。"),
        this);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *mappingPage = new QWidget(this);
    auto *mappingTitle = new QLabel(QStringLiteral("请确认文件的每一列对应票据的哪个字段（不对的可以改）："), mappingPage);
    m_mappingView = new ColumnMappingView(mappingPage);
    m_mappingNote = new QLabel(mappingPage);
    m_mappingNote->setObjectName(QStringLiteral("mappingNote"));
    m_mappingNote->setWordWrap(true);
    auto *mappingLayout = new QVBoxLayout(mappingPage);
    mappingLayout->setContentsMargins(0, 0, 0, 0);
    mappingLayout->addWidget(mappingTitle);
    mappingLayout->addWidget(m_mappingView, 1);
    mappingLayout->addWidget(m_mappingNote);

    auto *resultPage = new QWidget(this);
    m_summary = new QLabel(resultPage);
    m_summary->setObjectName(QStringLiteral("batchSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_refusals = new QTableWidget(0, 3, resultPage);
    m_refusals->setObjectName(QStringLiteral("refusalTable"));
    m_refusals->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("问题")});
    m_refusals->verticalHeader()->hide();
    m_refusals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_refusals->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_refusals->setWordWrap(true);
    m_refusals->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_refusals->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_refusals->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto *resultLayout = new QVBoxLayout(resultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_summary);
    resultLayout->addWidget(m_refusals, 1);
    resultLayout->addStretch(); // keeps the summary at the top when nothing is listed

    // The pages are added in the order of Step, because showStep uses int(step) as the page index.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(intro);
    m_pages->addWidget(mappingPage);
    m_pages->addWidget(resultPage);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("batchStatus"));
    m_status->setWordWrap(true);
    m_backButton = new QPushButton(QStringLiteral("上一步"), this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_checkButton = new QPushButton(QStringLiteral("检查"), this);
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    m_previewButton = new QPushButton(QStringLiteral("预览并打印…"), this);
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_checkButton);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(chooseButton, &QPushButton::clicked, this, &BatchPrintDialog::chooseFile);
    // Back returns to the mapping page. updateButtons shows it only on the result page of a table
    // file.
    connect(m_backButton, &QPushButton::clicked, this, [this] { showStep(Step::Mapping); });
    connect(m_checkButton, &QPushButton::clicked, this, &BatchPrintDialog::check);
    connect(m_previewButton, &QPushButton::clicked, this, &BatchPrintDialog::preview);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The mapping notes follow every change in the view, before check is pressed.
    connect(m_mappingView, &ColumnMappingView::mappingChanged, this, &BatchPrintDialog::mappingChanged);
    // Starts on the intro page with no file, so the check and preview buttons begin hidden or
    // disabled.
    showStep(Step::File);
    chooseButton->setFocus();
}

BatchPrintDialog::~BatchPrintDialog() = default;

// Gates both the preview button and preview() itself. A batch whose numbers conflict with the
// journal stays unprintable even when it has no refusals.
bool BatchPrintDialog::isPrintable() const
{
    return m_batch.isPrintable() && !m_conflicts;
}

QString BatchPrintDialog::summaryText() const
{
    return m_summary->text();
}

QString BatchPrintDialog::statusText() const
{
    return m_status->text();
}

void BatchPrintDialog::showStep(Step step)
{
    m_step = step;
    m_pages->setCurrentIndex(int(step));
    updateButtons();
}

void BatchPrintDialog::updateButtons()
{
    // True only for a table file that was read. openReceipts and a failed read clear m_path, so no
    // Back button appears there.
    const bool table = m_file.kind != BatchFile::Kind::JsonLines && !m_path.isEmpty();
    m_backButton->setVisible(m_step == Step::Result && table);
    m_checkButton->setVisible(m_step == Step::Mapping);
    m_checkButton->setEnabled(m_step == Step::Mapping);
    m_previewButton->setEnabled(m_step == Step::Result && isPrintable());
    // Enter runs the check on the mapping page, and the preview on the result page once it is
    // enabled.
    if (m_step == Step::Mapping)
        m_checkButton->setDefault(true);
    else if (m_previewButton->isEnabled())
        m_previewButton->setDefault(true);
}

// Only sets the status line: the page stays where it is, so the operator can correct the mapping
// and check again.
void BatchPrintDialog::fail(const QString &message)
{
    m_status->setText(message);
}

void BatchPrintDialog::chooseFile()
{
    QSettings settings;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择要批量打印的文件"), settings.value(lastFolderKey()).toString(),
        QStringLiteral("表格和 JSON 行文件 (*.csv *.txt *.xlsx *.jsonl *.json);;所有文件 (*)"));
    // A cancelled file dialog returns an empty path and leaves the current file and batch as they
    // were.
    if (path.isEmpty())
        return;
    // The folder is remembered even when reading the file fails afterwards.
    settings.setValue(lastFolderKey(), QFileInfo(path).absolutePath());
    openFile(path);
}

void BatchPrintDialog::openFile(const QString &path)
{
    // Cleared before the read, so a file that fails to read cannot leave the previous batch
    // printable.
    m_batch = {};
    m_conflicts = false;
    m_status->clear();
    m_path = path;
    m_jobTitle = QFileInfo(path).fileName();
    m_fileLabel->setText(QStringLiteral("文件：%1").arg(QDir::toNativeSeparators(path)));
    try {
        // The wait cursor is scoped to the read; it is restored before any error is shown.
        const BusyCursor busy;
        m_file = BatchFile::read(path);
    } catch (const Error &error) {
        // Clearing the path makes check() return at once until a readable file is chosen.
        m_path.clear();
        m_file = {};
        showStep(Step::File);
        fail(error.message());
        return;
    }
    // JSON lines have no columns to map, so the mapping page is skipped and the check runs
    // directly.
    if (m_file.kind == BatchFile::Kind::JsonLines) {
        check();
        return;
    }
    if (m_file.table.columns.isEmpty()) {
        showStep(Step::File);
        fail(QStringLiteral("文件 %1 是空的：第一行应写列名。").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Columns named as in an earlier file get the mapping remembered for them; the others keep
    // what the view proposes.
    m_mappingView->setTable(m_file.table, ColumnMemory::recall(m_file.table.columns));
    showStep(Step::Mapping);
    m_mappingView->setFocus();
}

void BatchPrintDialog::openReceipts(const ReceiptBatch &batch, const QString &source)
{
    // With no path, check() does nothing and the Back button stays hidden: these receipts come
    // ready-made.
    m_path.clear();
    m_file = {};
    m_status->clear();
    m_jobTitle = source;
    m_fileLabel->setText(source);
    m_batch = batch;
    // Printed before, as they are: no number is proposed or checked, each prints as a reprint.
    for (BatchReceipt &receipt : m_batch.receipts)
        receipt.reprint = true;
    m_conflicts = false;
    // No numbering is applied, so there are no conflicts and the batch is printable unless it has
    // refusals.
    showResult({}, {});
}

void BatchPrintDialog::mappingChanged()
{
    // Nothing to describe without table columns (JSON lines or no file).
    if (m_file.table.columns.isEmpty())
        return;
    QStringList notes;
    try {
        // An Error from building the match becomes a note here instead of leaving the slot.
        const ColumnMatch match(m_file.table.columns, m_mappingView->mapping());
        const QStringList missing = match.missingRequired();
        if (!missing.isEmpty())
            notes << QStringLiteral("还没有列对应“%1”：请在“对应票据的字段”中选择，否则不能打印。")
                         .arg(missing.join(QStringLiteral("”和“")));
        const QStringList unmatched = match.unmatchedColumns();
        if (!unmatched.isEmpty())
            notes << QStringLiteral("这些列不对应任何字段，不会打印：%1。").arg(unmatched.join(QStringLiteral("、")));
    } catch (const Error &error) {
        notes << error.message();
    }
    m_mappingNote->setText(notes.join(u'\n'));
}

void BatchPrintDialog::check()
{
    // Only a successfully read file can be checked.
    if (m_path.isEmpty())
        return;
    // Reset first, so a check that throws leaves nothing printable and the preview button
    // disabled.
    m_batch = {};
    m_conflicts = false;
    m_status->clear();
    const BusyCursor busy;
    QStringList notes;
    try {
        if (m_file.kind == BatchFile::Kind::JsonLines) {
            m_batch = ReceiptBatch::fromJsonLines(m_file.bytes);
        } else {
            const ColumnMapping mapping = m_mappingView->mapping();
            const ColumnMatch match(m_file.table.columns, mapping);
            const QStringList missing = match.missingRequired();
            // Returns before remembering the mapping, so a mapping that cannot print is never
            // stored for these column names.
            if (!missing.isEmpty()) {
                fail(QStringLiteral("文件中没有列对应“%1”：请在“对应票据的字段”中为它选择一列。没有打印任何票据。")
                         .arg(missing.join(QStringLiteral("”和“"))));
                return;
            }
            // Remembered before the rows are converted, so the mapping is kept even when some rows
            // are refused.
            ColumnMemory::remember(m_file.table.columns, mapping);
            const QStringList unmatched = match.unmatchedColumns();
            if (!unmatched.isEmpty())
                notes << QStringLiteral("不打印的列：%1。").arg(unmatched.join(QStringLiteral("、")));
            m_batch = ReceiptBatch::fromTable(m_file.table, match);
        }
        QStringList conflicts;
        // Numbering runs only on a batch without refusals; any number it reports as already used
        // by other receipts blocks printing through m_conflicts.
        if (m_batch.isPrintable())
            conflicts = BatchNumbering::apply(m_batch, m_journal.database());
        m_conflicts = !conflicts.isEmpty();
        showResult(conflicts, notes);
    } catch (const Error &error) {
        // The batch is dropped, but the page stays, so the operator can fix the mapping and check
        // again.
        m_batch = {};
        fail(error.message());
    } catch (const std::exception &error) {
        m_batch = {};
        fail(QString::fromLocal8Bit(error.what()));
    }
}

void BatchPrintDialog::showResult(const QStringList &conflicts, const QStringList &notes)
{
    // Emptied on each call, so rows from an earlier check never mix with this one.
    m_refusals->setRowCount(0);
    // Appends one row; the message is also the tooltip, so it can be read in full where the cell
    // cuts it off.
    const auto addRow = [this](const QString &row, const QString &column, const QString &message) {
        const int line = m_refusals->rowCount();
        m_refusals->insertRow(line);
        m_refusals->setItem(line, 0, new QTableWidgetItem(row));
        m_refusals->setItem(line, 1, new QTableWidgetItem(column));
        auto *item = new QTableWidgetItem(message);
        item->setToolTip(message);
        m_refusals->setItem(line, 2, item);
    };
    QStringList lines;
    // Exactly one branch applies, in this order: refusals, then an empty file, then number
    // conflicts, then the printable summary.
    if (!m_batch.refusals.isEmpty()) {
        lines << QStringLiteral("有 %1 处错误，一张票据也不会打印。请在文件中改正下列各行，保存后重新选择文件。")
                     .arg(m_batch.refusals.size());
        for (const BatchRefusal &refusal : std::as_const(m_batch.refusals))
            addRow(QStringLiteral("第 %1 行").arg(refusal.fileRow), refusal.column, refusal.message);
    } else if (m_batch.receipts.isEmpty()) {
        lines << QStringLiteral("文件中没有票据。");
    } else if (!conflicts.isEmpty()) {
        lines << QStringLiteral("有 %1 个发票号码已开给其他票据，一张票据也不会打印：").arg(conflicts.size());
        for (const QString &conflict : conflicts)
            addRow(QString(), QStringLiteral("发票号码"), conflict);
    } else {
        // New receipts are the total minus the reprints: 10 receipts with 3 reprints give 7 new
        // and 3 reprints.
        const auto reprints = std::count_if(m_batch.receipts.cbegin(), m_batch.receipts.cend(),
                                            [](const BatchReceipt &r) { return r.reprint; });
        lines << QStringLiteral("共 %1 张票据（新开 %2 张，重印 %3 张），合计 %4 元。")
                     .arg(m_batch.receipts.size()).arg(m_batch.receipts.size() - reprints).arg(reprints)
                     .arg(money(m_batch.sum()))
              << QStringLiteral("第一张：%1").arg(m_batch.receipts.first().summary())
              << QStringLiteral("最后一张：%1").arg(m_batch.receipts.last().summary());
        // Receipts still without a number are listed as rows. This branch does not change
        // m_conflicts.
        for (const BatchReceipt &receipt : std::as_const(m_batch.receipts)) {
            if (receipt.header.number.isEmpty())
                addRow(receipt.rowsText(), QStringLiteral("发票号码"),
                       QStringLiteral("这张票据没有号码：票据记录中没有可以接着编号的号码。"));
        }
        lines << QStringLiteral("请按“预览并打印…”查看全部票据，在预览中打印；打印时每张票据记入票据记录。");
    }
    // Notes such as the unprinted columns follow whatever the branch wrote.
    lines += notes;
    m_summary->setText(lines.join(u'\n'));
    // The table is hidden when empty; the stretch keeps the summary at the top.
    m_refusals->setVisible(m_refusals->rowCount() > 0);
    showStep(Step::Result);
    // Rows fit their messages once the table has its width.
    QTimer::singleShot(0, m_refusals, [table = m_refusals] { table->resizeRowsToContents(); });
}

void BatchPrintDialog::preview()
{
    // Guards against a call while the batch is not printable, whatever the button state.
    if (!isPrintable())
        return;
    try {
        report::Report templateReport;
        report::loadTemplate(templateReport, m_templatePath);
        // A template without pages cannot lay out any receipt, so it is refused before the preview
        // opens.
        if (templateReport.isEmpty())
            throw Error(QStringLiteral("模板 %1 没有页面，无法打印。").arg(QDir::toNativeSeparators(m_templatePath)));
        QStringList warnings;
        // Form-length warnings are only shown in the status line; they do not stop the preview.
        for (const report::Page &page : templateReport.pages()) {
            const QString warning = report::ContinuousForm::lengthWarning(page.size());
            if (!warning.isEmpty())
                warnings << warning;
        }
        m_status->setText(warnings.join(u'\n'));

        m_dataset = std::make_unique<BatchDataset>(m_batch.receipts);
        // Declared before the window, so the window is destroyed first and the dataset it points
        // to is reset after it, however preview ends.
        const auto datasetGone = qScopeGuard([this] { m_dataset.reset(); });
        PreviewWindow window(templateReport, m_dataset.get(), {}, this);
        BatchDataset *dataset = m_dataset.get();
        // One run per receipt. The selector captures the raw dataset pointer, which stays valid
        // while the window lives.
        window.setRuns(dataset->receiptCount(), [dataset](int receipt) { dataset->select(receipt); });
        window.setJobName(QStringLiteral("批量打印 %1（%2 张）").arg(m_jobTitle).arg(m_batch.receipts.size()));
        const int count = int(m_batch.receipts.size());
        // The handler captures the window by reference, which holds only while exec runs. Throwing
        // an Error refuses the issue, and its message says nothing was printed.
        window.setIssueHandler([this, count, &window] {
            // A preparation cancelled part way shows only the receipts laid out until then: those
            // pages must not go out as the whole batch, journaled whole.
            if (window.preparedReport().cancelled)
                throw Error(QStringLiteral("准备已取消，预览中只有前 %1 页，不是全部 %2 张票据；没有打印。"
                                           "请关闭预览，再按“预览并打印…”准备全部票据。")
                                .arg(window.preparedReport().pages.size()).arg(count));
            // As piaoju-cli batch: a run with layout errors may lack receipts or fields.
            if (!window.preparedReport().errors.isEmpty())
                throw Error(QStringLiteral("准备时发生了错误，没有打印：\n%1")
                                .arg(window.preparedReport().errors.join(u'\n')));
            // Reached only for a complete, error-free preparation. The issued signal follows only
            // when BatchIssue::issue returns without throwing.
            BatchIssue::issue(m_batch, m_databasePath, m_journal);
            Q_EMIT issued(count);
        });
        // Fires after the print job is sent, replacing any form-length warnings in the status
        // line.
        connect(&window, &PreviewWindow::printed, this, [this, count](const QString &printer, int pages) {
            m_status->setText(QStringLiteral("已发送到打印机 %1：%2 张票据，%3 页，已记入票据记录。")
                                  .arg(printer).arg(count).arg(pages));
        });
        // An optional hook that gets the window before it runs, after all handlers are connected.
        if (m_previewSetUp)
            m_previewSetUp(window);
        window.exec();
    } catch (const Error &error) {
        // Template, preview and issue errors end up on the status line, and the dialog stays on
        // the result page.
        fail(error.message());
    } catch (const std::exception &error) {
        fail(QString::fromLocal8Bit(error.what()));
    }
}

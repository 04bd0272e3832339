// ui/batch: 批量打印…, printing many receipts from a spreadsheet.
#pragma once

#include "batch/batchfile.h"
#include "batch/receiptbatch.h"

#include <QDialog>

#include <functional>
#include <memory>

class BatchDataset;
class ColumnMappingView;
class Journal;
class PreviewWindow;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// 批量打印: many receipts from one file (CSV, XLSX or JSON lines), or receipts picked in 票据记录
// to print again. The operator picks the file,
// says once which column goes to which field (remembered for files with the same columns), sees
// the receipts found with their count and sum or the rows refused and why, previews all of them
// and prints them from the preview as one job; each receipt is journaled as issued right before
// the job is handed over. Reading, checking, numbering and issuing are the batch library's.
class BatchPrintDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Step { File, Mapping, Result };

    // templatePath and databasePath as the main window has them; the journal must outlive the
    // dialog.
    BatchPrintDialog(Journal &journal, QString databasePath, QString templatePath,
                     QWidget *parent = nullptr);
    ~BatchPrintDialog() override;

    // The commands behind the buttons; the ones with a path do not ask. Failures are shown in the
    // dialog, never thrown.
    void chooseFile();
    void openFile(const QString &path);
    // Receipts the journal holds (a selection in 票据记录), to print again as one batch: straight
    // to the result, each a reprint. source names them for the operator and the print job.
    void openReceipts(const ReceiptBatch &batch, const QString &source);
    void check();
    void preview();

    Step step() const { return m_step; }
    ColumnMappingView *mappingView() const { return m_mappingView; }
    QTableWidget *refusalTable() const { return m_refusals; }
    const ReceiptBatch &batch() const { return m_batch; }
    bool isPrintable() const;
    QString summaryText() const;
    QString statusText() const;

    // Readies each preview before it shows (tests stand in a printer catalog there).
    void setPreviewSetUp(std::function<void(PreviewWindow &)> setUp) { m_previewSetUp = std::move(setUp); }

Q_SIGNALS:
    // The receipts went into the journal (the preview printed or exported them).
    void issued(int receipts);

private:
    void showStep(Step step);
    void mappingChanged();
    void showResult(const QStringList &conflicts, const QStringList &notes);
    void fail(const QString &message);
    void updateButtons();

    Journal &m_journal;
    QString m_databasePath;
    QString m_templatePath;
    QString m_path;
    QString m_jobTitle; // the file's name, or where the receipts came from
    BatchFile m_file;
    ReceiptBatch m_batch;
    bool m_conflicts = false;
    Step m_step = Step::File;
    std::function<void(PreviewWindow &)> m_previewSetUp;
    std::unique_ptr<BatchDataset> m_dataset;

    QLabel *m_fileLabel;
    QStackedWidget *m_pages;
    ColumnMappingView *m_mappingView;
    QLabel *m_mappingNote;
    QLabel *m_summary;
    QTableWidget *m_refusals;
    QLabel *m_status;
    QPushButton *m_backButton;
    QPushButton *m_checkButton;
    QPushButton *m_previewButton;
};

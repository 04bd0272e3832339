// ui/journal: 票据记录 and the journal's part in the main window.
#pragma once

#include "journal/journalfilter.h"

#include <QStringList>
#include <QWidget>

class JournalDatabase;
class JournalListModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
struct JournalRecord;

// The 票据记录 window: the journal's receipts filtered by invoice date, text and amount, with the
// count and sum of what is listed; a receipt opens into the entry form to be printed again or
// copied as a new one, several print again as one batch; what is listed exports to CSV or PDF.
class JournalWindow : public QWidget
{
    Q_OBJECT

public:
    JournalWindow(JournalDatabase &journal, QWidget *parent = nullptr);

    // The filter the controls describe.
    JournalFilter filter() const;
    JournalListModel &model() const { return *m_model; }
    QTableView *view() const { return m_view; }
    QString summaryText() const;

    // Lists afresh (after a print, or when the filter changed).
    void refresh();

    // The template PDF export lays receipts out with (printpf.fr3 beside the receipt database).
    void setTemplatePath(const QString &path) { m_templatePath = path; }
    // Files an export must never replace besides the journal's own (the receipt database, the outbox).
    void setProtectedFiles(const QStringList &files) { m_protectedFiles = files; }
    // Both throw Error; they write what the filter lists. Return how many receipts / pages.
    qint64 exportCsv(const QString &path);
    int exportPdf(const QString &path);
    qint64 exportXlsx(const QString &path);
    // Voids (作废) the selected receipt with reason; it stays listed, out of the sum. Throws Error.
    void voidCurrent(const QString &reason);
    // The selected receipts, in the list's order, to print again as one batch. Throws Error when
    // none is selected or one of them is void.
    QList<JournalRecord> selectedForReprint() const;
    // Where the export dialogs start: the user's documents folder.
    static QString exportFolder();

    // Controls, for tests and the screenshots.
    QDateEdit *fromEdit;
    QDateEdit *toEdit;
    QCheckBox *dateCheck;
    QLineEdit *textEdit;
    QLineEdit *minEdit;
    QLineEdit *maxEdit;

Q_SIGNALS:
    void openRequested(const JournalRecord &record, bool asNew);
    // 批量打印…: many receipts from a file.
    void batchRequested();
    // 重印所选…: the selected receipts printed again as one batch.
    void batchReprintRequested(const QList<JournalRecord> &records);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void openCurrent(bool asNew);
    void openScanned();
    void chooseCsv();
    void choosePdf();
    void chooseXlsx();
    void askVoid();
    void reprintSelection();
    // The export's confirmation: how many went where, and the folder opened on request.
    void exported(const QString &what, const QString &path);

    JournalDatabase &m_journal;
    JournalListModel *m_model;
    QTableView *m_view;
    QLabel *m_summary;
    QTimer *m_refreshTimer;
    QString m_templatePath;
    QStringList m_protectedFiles;
};

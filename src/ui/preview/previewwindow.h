// ui/preview: the print preview, its export and printing.
#pragma once

#include "report/preparedreport.h"
#include "report/report.h"
#include "report/reportsettings.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <memory>

class FindBar;
class OutlinePanel;
class PageView;
class PreparationProgress;
class PrinterCatalog;
class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QStatusBar;
class QToolBar;
namespace report { class Dataset; }

// The print preview "预览": prepares a report over its datasets shortly after it opens and shows
// the pages; the operator pages, zooms, finds text, saves or opens prepared reports, exports and
// prints from its toolbar. Errors met while preparing are shown once in one box; the preview
// stays open. A preparation that runs long shows its progress and can be cancelled; the pages
// laid out until then are shown. Window size, zoom mode and the last export folder are kept per
// user.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    // Preparation starts once the window's first paint is on the screen, so the window shows at
    // once; if no paint comes (a minimised window), at the latest this long after it opens.
    static constexpr int PrepareDelayMs = 50;
    // How long a preparation runs before its progress and "取消" appear: a receipt is ready long
    // before, so the status bar never flickers for it.
    static constexpr int ProgressDelayMs = 300;

    // The report is copied (page setup changes the copy only); the datasets are not owned and
    // must outlive the window.
    PreviewWindow(const report::Report &report, const QList<report::Dataset *> &datasets,
                  const report::ReportSettings &settings = {}, QWidget *parent = nullptr);
    PreviewWindow(const report::Report &report, report::Dataset *dataset,
                  const report::ReportSettings &settings = {}, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Shows the preview of report over dataset, modal for parent, maximised and zoomed as the
    // settings say, and returns when the operator closes it. The designer's preview and the
    // print command both come through here.
    // setUp, when given, readies the window before it shows (the print command's journal and job name).
    static void showPreview(const report::Report &report, report::Dataset *dataset,
                            QWidget *parent, const report::ReportSettings &settings = {},
                            const std::function<void(PreviewWindow &)> &setUp = {});

    const report::Report &report() const { return m_report; }
    const report::PreparedReport &preparedReport() const { return m_prepared; }
    // Shows pages prepared elsewhere (or opened from a file) in place of the current ones.
    void setPages(const QList<report::PreparedPage> &pages);
    // How many times preparation has finished (tests wait for it).
    int preparedCount() const { return m_preparedCount; }

    // Where printers are looked up; the system's by default. Tests stand in their own.
    void setPrinterCatalog(std::unique_ptr<PrinterCatalog> catalog);
    PrinterCatalog &printerCatalog() const { return *m_printers; }

    // Runs right before the pages leave the program for the customer: before a print job is handed
    // to the printer system and before a PDF or PNG is written. The receipt's journal entry is made
    // there, so that nothing issued goes unrecorded; when it throws Error, nothing is printed or
    // written and the preview says why. None by default (the designer's sample preview issues
    // nothing).
    void setIssueHandler(std::function<void()> handler) { m_issueHandler = std::move(handler); }
    // Prepares the template `count` times over the datasets, select(i) pointing them at run i
    // before it (a batch of receipts, each on sheets of its own); one run by default.
    void setRuns(int count, std::function<void(int)> select);
    // Closes the preview once its print went to the printer (the print command's preview: the
    // clerk goes on with the next receipt).
    void setCloseAfterPrint(bool close) { m_closeAfterPrint = close; }
    // The name the print job carries in the printer's queue (the template's name by default).
    void setJobName(const QString &name) { m_jobName = name; }
    QString jobName() const;
    // Shows 编辑: handler opens the template in the designer and, when it returns true, has put
    // the template as it now stands into its argument; the pages are then prepared again over the
    // same data.
    void setEditHandler(std::function<bool(report::Report &)> handler);
    void editTemplate();
    // The printer the print dialog starts on: the template's printer when installed, else the one
    // last printed on from a preview, else the system's default.
    QString startingPrinter() const;

    PageView *pageView() const { return m_view; }
    FindBar *findBar() const { return m_findBar; }
    OutlinePanel *outlinePanel() const { return m_outline; }
    QToolBar *toolBar() const { return m_toolBar; }

    // The commands behind the toolbar. Those with a path do their work without asking; those
    // without ask through a dialog first. Failures throw Error.
    void prepare();
    void print();
    void printTo(QPrinter &printer); // no dialog: the printer as set up by the caller
    void openPreparedReport(const QString &path);
    void savePreparedReport(const QString &path);
    void exportPdf(const QString &path);
    QStringList exportPng(const QString &path);
    bool findNext(const QString &text, bool forward = true, bool matchCase = false);
    void pageSetup();
    void calibratePrinter(); // the printer calibration dialog
    void applyPageSetup(const report::Page &firstPage); // then prepares again

Q_SIGNALS:
    void preparing(); // a run starts
    void prepared();
    // The job went to printer (pages sheets each copy).
    void printed(const QString &printer, int pages);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildToolBar();
    void startFirstPreparation();
    void openClicked();
    void saveClicked();
    void exportPdfClicked();
    void exportPngClicked();
    void printClicked();
    void findClicked();
    void findAgain(bool forward);
    void outlineToggled(bool on);
    void zoomEntered(const QString &text);
    void zoomChanged();
    void pageChanged(int index);
    void updateActions();
    bool preparationProgress(int rowsDone, int rowCount, int pagesDone);
    void endPreparationProgress();
    void showErrors(const QStringList &errors);
    QString exportFileName(const QString &filter, const QString &suffix);
    void loadSettings();
    void saveSettings() const;

    report::Report m_report;
    QList<report::Dataset *> m_datasets;
    report::ReportSettings m_settings;
    report::PreparedReport m_prepared;
    std::unique_ptr<PrinterCatalog> m_printers;
    QString m_exportFolder;
    QString m_lastPrinter;
    QString m_jobName;
    std::function<void()> m_issueHandler;
    int m_runCount = 1;
    std::function<void(int)> m_selectRun;
    std::function<bool(report::Report &)> m_editHandler;
    int m_preparedCount = 0;
    bool m_preparing = false;
    bool m_cancelRequested = false;
    QElapsedTimer m_prepareClock;
    qint64 m_lastEventsMs = 0;
    bool m_shownOnce = false;
    bool m_closeAfterPrint = false;
    bool m_firstPreparationDue = false; // shown, the first preparation not yet started
    // Where the last find stopped: page and item index.
    int m_findPage = -1;
    int m_findItem = -1;

    QToolBar *m_toolBar;
    FindBar *m_findBar;
    OutlinePanel *m_outline;
    PageView *m_view;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QStatusBar *m_statusBar;
    QLabel *m_statusLabel;
    PreparationProgress *m_progress = nullptr; // made when a preparation first runs long
    QList<QAction *> m_pageActions; // need prepared pages
    QList<QAction *> m_navigationActions;
    QAction *m_outlineAction = nullptr;
    QAction *m_pageWidthAction = nullptr;
    QAction *m_wholePageAction = nullptr;
    QAction *m_pageSetupAction = nullptr;
    QAction *m_backgroundAction = nullptr;
    QAction *m_editAction = nullptr;
};

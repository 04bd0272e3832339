#pragma once

#include "report/report.h"
#include "report/reportsettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class MainWindow;
namespace report { class Dataset; }

// The main window's report: the receipt template loaded from printpf.fr3,
// the program's own preview settings (which no template load changes) and the print command's
// last step, which shows the receipt's preview over the stored receipt.
class ReceiptReport : public QObject
{
    Q_OBJECT

public:
    // templatePath is AppDir() + "printpf.fr3" in the program; dataset is the store's
    // frxDBDataset1 and must outlive this object.
    ReceiptReport(QString templatePath, report::Dataset &dataset, QObject *parent = nullptr);

    // Creates the report as a child of form (it lives as long as the window) and hands the print
    // command its preview. Returns the report, owned by form.
    static ReceiptReport *attach(MainWindow &form);

    QString templatePath() const { return m_templatePath; }
    report::Report &report() { return m_report; }
    const report::Report &report() const { return m_report; }
    report::ReportSettings &settings() { return m_settings; }
    const report::ReportSettings &settings() const { return m_settings; }
    report::Dataset &dataset() const { return m_dataset; }

    // Load template: empties the report, then reads printpf.fr3 if it exists (a missing file
    // leaves an empty report and is not reported). An unreadable file throws Error. While the
    // file's bytes are those last read, the template parsed from them is taken again.
    void loadTemplate();

    // The print command's report step: load the template, then show the preview, modal for
    // parent, preparing the pages afresh over the stored receipt. Returns when it is closed.
    void print(QWidget *parent);

private:
    QString m_templatePath;
    report::Dataset &m_dataset;
    report::Report m_report;
    report::ReportSettings m_settings;
    // The template as last parsed from its file, and the file's bytes then.
    struct LoadedTemplate
    {
        QByteArray bytes;
        report::Report report;
    };
    std::optional<LoadedTemplate> m_loaded;
};

#include "ui/mainwindow/receiptreport.h"

#include "report/templatefile.h"
#include "report/templatereader.h"
#include "store/receiptstore.h"
#include "ui/designer/reportdesigner.h"
#include "ui/preview/previewwindow.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

ReceiptReport::ReceiptReport(QString templatePath, report::Dataset &dataset, QObject *parent)
    : QObject(parent)
    , m_templatePath(std::move(templatePath))
    , m_dataset(dataset)
{
    setObjectName(QStringLiteral("receiptReport"));
}

ReceiptReport *ReceiptReport::attach(MainWindow &form)
{
    auto *receiptReport = new ReceiptReport(form.templatePath(), form.store().dataset(), &form);
    // The print command's preview: what it prints or exports is issued, the journal entry made
    // right before the receipt leaves; the job carries the receipt's number and customer; once
    // printed it closes and the window says where the receipt went; 编辑 opens the designer.
    form.setShowReport([receiptReport, &form] {
        receiptReport->print(&form, [receiptReport, &form](PreviewWindow &preview) {
            preview.setIssueHandler([&form] { form.issueStoredReceipt(); });
            preview.setJobName(form.printJobName());
            preview.setCloseAfterPrint(true);
            QObject::connect(&preview, &PreviewWindow::printed, &form, &MainWindow::showPrinted);
            preview.setEditHandler([receiptReport, &preview](report::Report &edited) {
                return receiptReport->editTemplate(&preview, edited);
            });
        });
    });
    // The design command: the designer on the same template; its preview shows the stored
    // receipt with the layout as edited, saved or not.
    form.setDesignReport([receiptReport, &form] {
        designer::ReportDesigner::design(
            receiptReport->report(), receiptReport->templatePath(), &form,
            &receiptReport->dataset(),
            [receiptReport](const report::Report &edited, report::Dataset *data) {
                PreviewWindow::showPreview(edited, data, QApplication::activeWindow(),
                                           receiptReport->settings());
            });
    });
    return receiptReport;
}

void ReceiptReport::loadTemplate()
{
    // Parsing is most of a load. The file's bytes are compared with those last parsed: cheap
    // for a few kilobytes and, unlike a time stamp, blind to no save.
    QFile file(m_templatePath);
    if (!QFileInfo(m_templatePath).isFile() || !file.open(QIODevice::ReadOnly)) {
        // Missing (an empty report) or unreadable (its error), as the plain load has them.
        m_loaded.reset();
        report::loadTemplate(m_report, m_templatePath);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!m_loaded || m_loaded->bytes != bytes) {
        m_loaded.reset();
        m_report.clear();
        report::Report parsed = report::TemplateReader::read(bytes, m_templatePath);
        parsed.setFileName(m_templatePath);
        m_loaded = LoadedTemplate{bytes, std::move(parsed)};
    }
    m_report = m_loaded->report;
}

void ReceiptReport::print(QWidget *parent, const std::function<void(PreviewWindow &)> &setUp)
{
    loadTemplate();
    // Every preview prepares its own pages: nothing of an earlier receipt is shown again.
    PreviewWindow::showPreview(m_report, &m_dataset, parent, m_settings, setUp);
}

bool ReceiptReport::editTemplate(QWidget *parent, report::Report &edited)
{
    // The designer's own preview shows the stored receipt with the layout as edited; it issues
    // nothing.
    designer::ReportDesigner::design(m_report, m_templatePath, parent, &m_dataset,
                                     [this](const report::Report &layout, report::Dataset *data) {
                                         PreviewWindow::showPreview(layout, data,
                                                                    QApplication::activeWindow(), m_settings);
                                     });
    // What the file holds now (saved or not, the designer's edits are what the operator sees).
    if (m_report.isEmpty())
        return false;
    edited = m_report;
    return true;
}

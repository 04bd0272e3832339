#include "ui/mainwindow/receiptreport.h"

#include "report/templatefile.h"
#include "store/receiptstore.h"
#include "ui/designer/reportdesigner.h"
#include "ui/preview/previewwindow.h"
#include "ui/mainwindow/tform1.h"

#include <QApplication>

ReceiptReport::ReceiptReport(QString templatePath, report::Dataset &dataset, QObject *parent)
    : QObject(parent)
    , m_templatePath(std::move(templatePath))
    , m_dataset(dataset)
{
    setObjectName(QStringLiteral("frxReport1"));
}

ReceiptReport *ReceiptReport::attach(TForm1 &form)
{
    auto *receiptReport = new ReceiptReport(form.templatePath(), form.store().dataset(), &form);
    form.setShowReport([receiptReport, &form] { receiptReport->print(&form); });
    // The design command: the designer on the same template; its preview shows the stored
    // receipt with the layout as edited, saved or not.
    form.setDesignReport([receiptReport, &form] {
        designer::ReportDesigner::design(
            receiptReport->report(), receiptReport->templatePath(), &form,
            &receiptReport->dataset(), [receiptReport](const report::Report &edited) {
                PreviewWindow::showPreview(edited, &receiptReport->dataset(),
                                           QApplication::activeWindow(),
                                           receiptReport->settings());
            });
    });
    return receiptReport;
}

void ReceiptReport::loadTemplate()
{
    report::loadTemplate(m_report, m_templatePath);
}

void ReceiptReport::print(QWidget *parent)
{
    loadTemplate();
    // Every preview prepares its own pages: nothing of an earlier receipt is shown again.
    PreviewWindow::showPreview(m_report, &m_dataset, parent, m_settings);
}

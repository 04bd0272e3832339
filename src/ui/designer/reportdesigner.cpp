/*
 * Runs the template designer: it loads a template, gives it a page if it has none, collects values
 * beyond their limits and problems with bands that cannot fit, then builds a designer window and
 * blocks in a local event loop until that window closes. When anything was out of range, the
 * window's document is corrected before it shows, and a warning follows once the loop runs. The
 * edited report is copied back to the caller before the window is destroyed.
 */
#include "reportdesigner.h"

#include "designdocument.h"
#include "designerwindow.h"

#include "core/receiptfields.h"
#include "report/bandfit.h"
#include "report/dataset.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPageSize>
#include <QPointer>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>

namespace designer {

void ReportDesigner::design(report::Report &report, const QString &templatePath,
                            QWidget *mainWindow, report::Dataset *dataset,
                            PreviewFunction preview)
{
    // A file the designer cannot open could never be mended: values beyond their limits are
    // opened, brought within them as one undo step, and named to the operator.
    QStringList breaches;
    report::loadTemplate(report, templatePath, &breaches);
    // The page is added before the band check, so a template without pages still gets one to check
    // and design.
    ensurePage(report);
    // Bands that cannot fit their page are mended the same way.
    for (const report::Page &page : report.pages())
        breaches += report::BandFit::problems(page);
    // The window has no parent here; the unique_ptr deletes it when design() returns.
    std::unique_ptr<DesignerWindow> window(
        createWindow(report, templatePath, dataset, std::move(preview)));
    if (!breaches.isEmpty()) {
        // The correction runs before the window is shown, so the operator opens onto values
        // already within range.
        window->document()->clampToLimits(QStringLiteral("修正超出范围的值"));
        // A zero timer fires only once runModal's loop is running, so the warning appears over the
        // shown designer; with the window as context, it is dropped if the window goes first.
        QTimer::singleShot(0, window.get(), [window = window.get(), templatePath, breaches] {
            QMessageBox::warning(window, QStringLiteral("模板需要修正"),
                                 limitBreachMessage(templatePath, breaches));
        });
    }
    runModal(window.get(), mainWindow);
    // Read back after the loop ends and before the window is deleted.
    report = window->document()->report();
}

DesignerWindow *ReportDesigner::createWindow(const report::Report &report,
                                             const QString &templatePath,
                                             report::Dataset *dataset, PreviewFunction preview,
                                             QWidget *parent)
{
    // Without a dataset, the field list falls back to the receipt fields.
    const QString datasetName = dataset ? dataset->name() : receiptDatasetName();
    const QStringList fields = dataset ? dataset->fieldNames() : receiptFieldNames();
    auto *window = new DesignerWindow(report, templatePath, datasetName, fields, parent);
    window->setDataset(dataset);
    window->setPreviewFunction(std::move(preview));
    return window;
}

void ReportDesigner::runModal(DesignerWindow *window, QWidget *mainWindow)
{
    // Modal over the whole program: the main window is disabled until the designer closes.
    QPointer<QWidget> main(mainWindow);
    if (main)
        main->setEnabled(false);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(window, &DesignerWindow::closed, &loop, &QEventLoop::quit);
    window->show();
    window->activateWindow();
    // Blocks here, still handling events, until the window emits closed.
    loop.exec();
    // Only hidden: whoever created the window deletes it.
    window->hide();
    if (main) {
        main->setEnabled(true);
        main->activateWindow();
        main->raise();
        main->setFocus();
    }
}

void ReportDesigner::ensurePage(report::Report &report)
{
    // A report that already has pages is left as it is.
    if (report.pageCount() > 0)
        return;
    report::Page page;
    page.name = QStringLiteral("Page1");
    page.paperSize = defaultPaperSize();
    page.margins = QMarginsF(10.0, 10.0, 10.0, 10.0);
    report.addPage(page);
}

QString ReportDesigner::limitBreachMessage(const QString &templatePath,
                                          const QStringList &breaches)
{
    constexpr int Shown = 12; // the rest are summed up: the box must fit on the screen
    // With 15 breaches, 12 lines show, followed by one line counting the other 3.
    QStringList lines = breaches.mid(0, Shown);
    if (breaches.size() > Shown)
        lines.append(QStringLiteral("……以及另外 %1 处").arg(breaches.size() - Shown));
    return QStringLiteral("模板 %1 中有数值超出允许的范围，打印会因此失败：\n\n%2\n\n"
                          "设计器已把这些数值改到范围之内（可以撤销）。请检查这些页面、区域和对象，"
                          "然后保存模板。")
        .arg(templatePath, lines.join(QLatin1Char('\n')));
}

QSizeF ReportDesigner::defaultPaperSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Without a default printer the page size is invalid, so the code falls back to A4.
    QPageSize size = printer.isNull() ? QPageSize() : printer.defaultPageSize();
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Kept as the paper is named: portrait, the shorter side first.
    return QSizeF(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
}

QString ReportDesigner::receiptDatasetName()
{
    return ReceiptFields::datasetName();
}

QStringList ReportDesigner::receiptFieldNames()
{
    return ReceiptFields::names();
}

} // namespace designer

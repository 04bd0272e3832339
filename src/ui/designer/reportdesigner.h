#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace report {
class Dataset;
class Report;
}

namespace designer {

class DesignerWindow;

// The design command: loads the template, makes sure there is a page to design and runs the
// designer window modal over the main window.
class ReportDesigner
{
public:
    using PreviewFunction = std::function<void(const report::Report &, report::Dataset *)>;

    // Load template from templatePath into report (a missing file gives an empty report), add
    // the blank page when there is none, disable mainWindow, show the designer and return when
    // it closes, with mainWindow enabled and focused again. report then holds the design as the
    // designer left it. dataset (may be null) feeds the field list and "show data"; preview runs
    // the preview with the edited report (may be empty). Errors reading the template throw Error.
    static void design(report::Report &report, const QString &templatePath, QWidget *mainWindow,
                       report::Dataset *dataset = nullptr, PreviewFunction preview = {});

    // The window design() shows, for callers and tests that run it themselves.
    static DesignerWindow *createWindow(const report::Report &report, const QString &templatePath,
                                        report::Dataset *dataset, PreviewFunction preview,
                                        QWidget *parent = nullptr);
    // Runs window until it closes, with mainWindow disabled meanwhile (may be null).
    static void runModal(DesignerWindow *window, QWidget *mainWindow);

    // A report without pages gets one blank page "Page1": 10 mm margins, the default printer's
    // paper (A4 when there is no printer).
    static void ensurePage(report::Report &report);
    static QSizeF defaultPaperSize();

    // What the designer tells the operator when it opened a template with objects beyond their
    // limits (breaches as the template reader describes them).
    static QString limitBreachMessage(const QString &templatePath, const QStringList &breaches);

    // The dataset and fields the field list shows when no dataset is given.
    static QString receiptDatasetName();
    static QStringList receiptFieldNames();
};

} // namespace designer

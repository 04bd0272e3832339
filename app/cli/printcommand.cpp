#include "commands.h"
#include "commandline.h"
#include "printtarget.h"
#include "storedreceiptreport.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "print/printercatalog.h"
#include "print/reportprinting.h"
#include "report/overflowcheck.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextStream>

// print: the stored receipt onto a printer without a window, through the preview's printing (the
// template's paper size per page, full page, the printer's calibration).

namespace {

// The journal did not take the receipt (journalReceipt said why): nothing is printed.
struct JournalRefused
{
};

} // namespace

int runPrintCommand(const QStringList &arguments)
{
    CommandLine command(
        QStringLiteral("print"),
        QStringLiteral("[--db D] [--template T] [--printer NAME] [--copies N]\n[--journal URL]"),
        QStringLiteral("  prints the receipt stored in D through template T (by default the program's\n"
                       "  own database and template, those the program prints with) on printer NAME\n"
                       "  (default: the template's printer, else the system's default printer; when\n"
                       "  that is not installed nothing is printed); texts that do not fit their\n"
                       "  boxes are listed on standard error; a barcode that cannot be printed at\n"
                       "  the printer's resolution stops it (exit 1). The printed receipt is issued:\n"
                       "  it goes into the journal (--journal URL, else journal.db beside D) before\n"
                       "  the job is handed to the printer\n"));
    command.addDatabaseOption();
    command.addTemplateOption();
    command.addPrinterOption(QStringLiteral("the template's printer, else the system's default printer"));
    command.addOption(QCommandLineOption(QStringLiteral("copies"),
                                         QStringLiteral("Copies, 1 to 999 (default: the template's)."),
                                         QStringLiteral("N")));
    command.addJournalOption();
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    int copies = 0;
    if (command.isSet(QStringLiteral("copies"))) {
        bool ok = false;
        copies = command.value(QStringLiteral("copies")).toInt(&ok);
        if (!ok || copies < 1 || copies > 999)
            return command.usageError(QStringLiteral("--copies %1 无效：份数应在 1 到 999 之间。")
                                          .arg(command.value(QStringLiteral("copies"))));
    }
    if (!command.positionalArguments().isEmpty())
        return command.usageError();
    const QString printerName = command.printerName();
    const QString journalUrl = command.journalUrl();
    const QString databasePath = command.databasePath();
    const QString templatePath = command.templatePath();

    QTextStream err(stderr);
    try {
        StoredReceiptReport receipt(databasePath, templatePath);
        receipt.prepare();
        const report::Report &templateReport = receipt.templateReport();
        const report::PreparedReport &prepared = receipt.prepared();
        if (receipt.listErrors(err)) {
            // Paper that is printed wrongly is lost: a faulty receipt is not printed, whatever
            // the printer.
            err << QStringLiteral("没有打印。") << '\n';
            return 1;
        }

        const QString target = printTarget(PrinterCatalog(), printerName,
                                           templateReport.printOptions().printerName);

        if (prepared.isEmpty())
            throw Error(QStringLiteral("报表没有页面（模板没有页面或没有票据明细），没有打印。"));
        const QStringList overflows = report::OverflowCheck::describe(
            report::OverflowCheck::check(prepared, &templateReport));
        for (const QString &line : overflows)
            err << line << '\n';

        ReceiptHeader header;
        ItemGrid grid;
        receipt.store().readReceipt(&header, &grid);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(target);
        // The queue lists the job by receipt number and customer.
        printer.setDocName(receiptJobName(header, QFileInfo(templatePath).completeBaseName()));
        printer.setCopyCount(copies > 0 ? copies : qMax(1, templateReport.printOptions().copies));
        // Handed to the printer system, the receipt is issued: once the printer and the page have
        // passed their checks it goes into the journal, and a journal that cannot take it prints
        // nothing.
        try {
            ReportPrinting::print(prepared, printer, 0, &templateReport, [&] {
                if (!journalReceipt(header, grid, journalUrl, databasePath))
                    throw JournalRefused();
            });
        } catch (const JournalRefused &) {
            err << QStringLiteral("没有打印。") << '\n';
            return 3;
        }
        err << QStringLiteral("已发送到打印机“%1”，%2 页。").arg(target).arg(prepared.pages.size())
            << '\n';
        return 0;
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    }
}

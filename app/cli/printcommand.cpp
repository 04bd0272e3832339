#include "commands.h"
#include "inputfile.h"

#include "core/appdir.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "print/printercatalog.h"
#include "print/reportprinting.h"
#include "report/layoutengine.h"
#include "report/overflowcheck.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "store/receiptstore.h"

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

int printUsage()
{
    QTextStream(stderr) << "usage: piaoju-cli print --db D [--template T] [--printer NAME] [--copies N]\n"
                           "                        [--journal URL]\n"
                           "  prints the receipt stored in D through template T (default: the\n"
                           "  printpf.fr3 beside the program) on printer NAME (default: the\n"
                           "  template's printer, else the system's default printer; when that\n"
                           "  is not installed nothing is printed); texts that do not fit their\n"
                           "  boxes are listed on standard error; a barcode that cannot be\n"
                           "  printed at the printer's resolution stops it (exit 1). The printed\n"
                           "  receipt is issued: it goes into the journal (--journal URL, else\n"
                           "  journal.db beside D) before the job is handed to the printer\n";
    return 2;
}

} // namespace

int runPrintCommand(const QStringList &arguments)
{
    QString templatePath = AppDir() + QStringLiteral("printpf.fr3");
    QString databasePath;
    QString printerName;
    QString journalUrl;
    int copies = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (i + 1 >= arguments.size())
            return printUsage();
        const QString value = arguments[++i];
        if (option == u"--template") {
            templatePath = value;
        } else if (option == u"--db") {
            databasePath = value;
        } else if (option == u"--journal") {
            journalUrl = value;
        } else if (option == u"--printer") {
            printerName = value;
        } else if (option == u"--copies") {
            bool ok = false;
            copies = value.toInt(&ok);
            if (!ok || copies < 1 || copies > 999)
                return printUsage();
        } else {
            return printUsage();
        }
    }
    if (databasePath.isEmpty())
        return printUsage();

    QTextStream err(stderr);
    try {
        requireInputFile(databasePath, QStringLiteral("--db"), QStringLiteral("数据库文件"));
        requireInputFile(templatePath, QStringLiteral("--template"), QStringLiteral("模板文件"));
        ReceiptStore store(databasePath);
        store.open();
        report::Report templateReport;
        report::loadTemplate(templateReport, templatePath);

        const PrinterCatalog catalog;
        const QStringList printers = catalog.printerNames();
        if (printers.isEmpty())
            throw Error(QStringLiteral("在你的系统没有安装打印机"));
        if (!printerName.isEmpty() && !printers.contains(printerName))
            throw Error(QStringLiteral("没有名为“%1”的打印机；已安装的打印机：%2")
                            .arg(printerName, printers.join(QStringLiteral("、"))));
        QString target = printerName;
        if (target.isEmpty()) {
            // Nobody is there to confirm a printer put in the place of the one meant.
            const PrinterCatalog::Choice choice = catalog.choose(templateReport.printOptions().printerName);
            if (choice.printer.isEmpty())
                throw Error(QStringLiteral("%1；没有打印。请用 --printer 指定打印机。").arg(choice.problem));
            target = choice.printer;
        }

        report::LayoutEngine engine(templateReport);
        engine.addDataset(&store.dataset());
        const report::PreparedReport prepared = engine.prepare();
        if (!prepared.errors.isEmpty()) {
            // Paper that is printed wrongly is lost: a faulty receipt is not printed.
            err << QStringLiteral("发生下列的错误:") << '\n';
            for (const QString &line : prepared.errors)
                err << line << '\n';
            err << QStringLiteral("没有打印。") << '\n';
            return 1;
        }
        if (prepared.isEmpty())
            throw Error(QStringLiteral("报表没有页面（模板没有页面或没有票据明细），没有打印。"));
        const QStringList overflows = report::OverflowCheck::describe(
            report::OverflowCheck::check(prepared, &templateReport));
        for (const QString &line : overflows)
            err << line << '\n';

        ReceiptHeader header;
        ItemGrid grid;
        store.readReceipt(&header, &grid);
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

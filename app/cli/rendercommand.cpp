#include "commands.h"
#include "commandline.h"
#include "storedreceiptreport.h"

#include "core/error.h"
#include "core/itemgrid.h"
#include "core/outputpath.h"
#include "core/receiptheader.h"
#include "journal/journal.h"
#include "report/barcodecheck.h"
#include "report/reportexport.h"
#include "store/receiptstore.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

constexpr int MinDpi = 10;
constexpr int MaxDpi = 600;

// The receipt JSON for --json: the file's bytes, or standard input for "-".
QByteArray readReceiptJson(const QString &path)
{
    QFile input;
    const bool opened = path == u"-" ? input.open(stdin, QIODevice::ReadOnly)
                                      : (input.setFileName(path), input.open(QIODevice::ReadOnly));
    if (!opened)
        throw Error(QStringLiteral("无法读取票据文件 %1：%2").arg(path, input.errorString()));
    return input.readAll();
}

} // namespace

// render: the receipt as the preview shows it, through the same dataset, engine and painter.
int runRenderCommand(const QStringList &arguments)
{
    CommandLine command(
        QStringLiteral("render"),
        QStringLiteral("[--template T] [--json R] [--db D] --out FILE [--dpi N]\n"
                       "[--journal URL | --no-journal]"),
        QStringLiteral("  prepares the receipt stored in D through template T (by default the program's\n"
                       "  own database and template, those the program prints with) and writes FILE\n"
                       "  as PDF when it ends in .pdf, else as PNG pages (FILE, FILE-2, FILE-3 ...)\n"
                       "  at N dots per inch (10 to 600, default 150). FILE must be a new or regular\n"
                       "  file other than D and T, in a folder that may be written. With --json,\n"
                       "  first stores receipt R (JSON as for store; - for standard input) in D.\n"
                       "  A receipt written out is issued: it goes into the journal (--journal URL,\n"
                       "  else journal.db beside D) before FILE is written; --no-journal renders\n"
                       "  without it (previews, tests). A barcode that cannot be printed at 300 dpi\n"
                       "  writes nothing and exits 1\n"));
    command.addDatabaseOption();
    command.addTemplateOption();
    command.addOption(QCommandLineOption(QStringLiteral("out"),
                                         QStringLiteral("The file to write: PDF when it ends in .pdf, else PNG."),
                                         QStringLiteral("FILE")));
    command.addOption(QCommandLineOption(QStringLiteral("dpi"),
                                         QStringLiteral("Dots per inch of PNG pages, %1 to %2 (default: 150).")
                                             .arg(MinDpi)
                                             .arg(MaxDpi),
                                         QStringLiteral("N")));
    command.addOption(QCommandLineOption(QStringLiteral("json"),
                                         QStringLiteral("Stores the receipt in file R (- for standard input) first."),
                                         QStringLiteral("R")));
    command.addJournalOption();
    command.addOption(QCommandLineOption(QStringLiteral("no-journal"),
                                         QStringLiteral("Renders without journaling the receipt.")));
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    int dpi = 150;
    if (command.isSet(QStringLiteral("dpi"))) {
        const QString value = command.value(QStringLiteral("dpi"));
        bool ok = false;
        dpi = value.toInt(&ok);
        if (!ok || dpi < MinDpi || dpi > MaxDpi) {
            QTextStream(stderr) << "error: --dpi " << value
                                << QStringLiteral(" 无效：分辨率应在 %1 到 %2 之间。").arg(MinDpi).arg(MaxDpi)
                                << '\n';
            return command.usageError();
        }
    }
    const QString outPath = command.value(QStringLiteral("out"));
    const QString jsonPath = command.value(QStringLiteral("json"));
    const QString journalUrl = command.journalUrl();
    const bool journaled = !command.isSet(QStringLiteral("no-journal"));
    if (outPath.isEmpty() || !command.positionalArguments().isEmpty()
        || (!journaled && command.isSet(QStringLiteral("journal"))))
        return command.usageError();
    const QString databasePath = command.databasePath();
    const QString templatePath = command.templatePath();

    QTextStream err(stderr);
    try {
        // Refused before any work, with nothing stored or journaled, and again by the export for
        // each file it writes.
        OutputPath::check(outPath, {databasePath, templatePath});
        if (!jsonPath.isEmpty()) {
            // A journal that cannot take the receipt is found before anything is stored.
            if (journaled)
                Journal(Journal::locationFor(journalUrl, databasePath), databasePath).verify();
            // Store and render in one process: the receipt goes in first, exactly as store does.
            ReceiptStore target(databasePath);
            ReceiptHeader header;
            ItemGrid grid;
            storeReceiptJson(readReceiptJson(jsonPath), target, header, grid);
        }
        StoredReceiptReport receipt(databasePath, templatePath);
        receipt.prepare();
        const report::PreparedReport &prepared = receipt.prepared();
        receipt.listErrors(err);
        if (prepared.isEmpty()) {
            err << "error: " << QStringLiteral("报表没有页面（数据库 %1 中没有票据明细，或模板 %2 没有页面），没有写出 %3。")
                                    .arg(QDir::toNativeSeparators(databasePath),
                                         QDir::toNativeSeparators(templatePath),
                                         QDir::toNativeSeparators(outPath))
                << '\n';
            return 1;
        }
        // A code no scanner could read is not written at all, rather than as a picture that
        // looks right; checked at the resolution a PDF or PNG is printed at later.
        const QStringList unprintable = report::BarcodeCheck::check(
            prepared, report::BarcodeCheck::ExportDpi, &receipt.templateReport());
        if (!unprintable.isEmpty()) {
            for (const QString &line : unprintable) {
                if (!prepared.errors.contains(line)) // a code that did not encode is listed above
                    err << line << '\n';
            }
            err << "error: " << QStringLiteral("有条码无法打印，没有写出 %1。")
                                    .arg(QDir::toNativeSeparators(outPath))
                << '\n';
            return 1;
        }
        if (journaled) {
            // Written out for the customer, the receipt is issued: it is in the journal before
            // the file is, and a journal that cannot take it leaves the file unwritten.
            ReceiptHeader header;
            ItemGrid grid;
            receipt.store().readReceipt(&header, &grid);
            if (!journalReceipt(header, grid, journalUrl, databasePath)) {
                err << "error: " << QStringLiteral("没有写出 %1。").arg(QDir::toNativeSeparators(outPath)) << '\n';
                return 3;
            }
        }
        if (outPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            report::ReportExport::toPdf(prepared, outPath, receipt.inputs());
        else
            report::ReportExport::toPng(prepared, outPath, dpi, receipt.inputs());
        return prepared.errors.isEmpty() ? 0 : 1;
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    } catch (const std::exception &error) {
        err << "error: " << QStringLiteral("渲染 %1 失败：").arg(QDir::toNativeSeparators(outPath))
            << error.what() << '\n';
        return 1;
    }
}

#include "commands.h"
#include "inputfile.h"

#include "core/appdir.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "core/receiptheader.h"
#include "report/barcodecheck.h"
#include "report/layoutengine.h"
#include "core/outputpath.h"
#include "journal/journal.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "report/templatefile.h"
#include "store/receiptstore.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <exception>

namespace {

constexpr int MinDpi = 10;
constexpr int MaxDpi = 600;

int renderUsage()
{
    QTextStream(stderr) << "usage: piaoju-cli render [--template T] [--json R] --db D --out FILE [--dpi N]\n"
                           "  prepares the receipt stored in D through template T (default: the\n"
                           "  printpf.fr3 beside the program) and writes FILE as PDF when it ends\n"
                           "  in .pdf, else as PNG pages (FILE, FILE-2, FILE-3 ...) at N dots per\n"
                           "  inch (10 to 600, default 150). FILE must be a new or regular file\n"
                           "  other than D and T. With --json, first stores receipt R (JSON as for\n"
                           "  store; - for standard input) in D and keeps it in the journal\n"
                           "  (--journal URL, else journal.db beside D). A barcode that cannot be\n"
                           "  printed at 300 dpi writes nothing and exits 1\n";
    return 2;
}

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
    QString templatePath = AppDir() + QStringLiteral("printpf.fr3");
    QString databasePath;
    QString outPath;
    QString jsonPath;
    QString journalUrl;
    int dpi = 150;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (i + 1 >= arguments.size())
            return renderUsage();
        const QString value = arguments[++i];
        if (option == u"--template") {
            templatePath = value;
        } else if (option == u"--db") {
            databasePath = value;
        } else if (option == u"--out") {
            outPath = value;
        } else if (option == u"--json") {
            jsonPath = value;
        } else if (option == u"--journal") {
            journalUrl = value;
        } else if (option == u"--dpi") {
            bool ok = false;
            dpi = value.toInt(&ok);
            if (!ok || dpi < MinDpi || dpi > MaxDpi) {
                QTextStream(stderr) << "error: --dpi " << value
                                    << QStringLiteral(" 无效：分辨率应在 %1 到 %2 之间。").arg(MinDpi).arg(MaxDpi)
                                    << '\n';
                return renderUsage();
            }
        } else {
            return renderUsage();
        }
    }
    if (databasePath.isEmpty() || outPath.isEmpty())
        return renderUsage();

    QTextStream err(stderr);
    try {
        if (!jsonPath.isEmpty()) {
            // A journal that cannot take the receipt is found before anything is stored.
            Journal(Journal::locationFor(journalUrl, databasePath), databasePath).verify();
            // Store and render in one process: the receipt goes in first, exactly as store does.
            ReceiptStore target(databasePath);
            ReceiptHeader header;
            ItemGrid grid;
            storeReceiptJson(readReceiptJson(jsonPath), target, header, grid);
            // Written out for the customer, the receipt is issued: it goes into the journal.
            if (!journalReceipt(header, grid, journalUrl, databasePath))
                return 3;
        }
        // Rendering must not create a database where a path was mistyped, nor print a blank
        // receipt because the template is missing.
        requireInputFile(databasePath, QStringLiteral("--db"), QStringLiteral("数据库文件"));
        requireInputFile(templatePath, QStringLiteral("--template"), QStringLiteral("模板文件"));
        const QStringList inputs = {databasePath, templatePath};
        // Refused before any work, and again by the export for each file it writes.
        OutputPath::check(outPath, inputs);
        ReceiptStore store(databasePath);
        store.open();
        report::Report templateReport;
        report::loadTemplate(templateReport, templatePath);

        report::LayoutEngine engine(templateReport);
        engine.addDataset(&store.dataset());
        const report::PreparedReport prepared = engine.prepare();
        if (!prepared.errors.isEmpty()) {
            err << QStringLiteral("发生下列的错误:") << '\n';
            for (const QString &line : prepared.errors)
                err << line << '\n';
        }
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
            prepared, report::BarcodeCheck::ExportDpi, &templateReport);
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
        if (outPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            report::ReportExport::toPdf(prepared, outPath, inputs);
        else
            report::ReportExport::toPng(prepared, outPath, dpi, inputs);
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

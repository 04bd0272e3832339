#include "commands.h"

#include "core/appdir.h"
#include "core/error.h"
#include "report/layoutengine.h"
#include "report/report.h"
#include "report/reportexport.h"
#include "report/templatefile.h"
#include "store/receiptstore.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

int renderUsage()
{
    QTextStream(stderr) << "usage: piaoju-cli render [--template T] [--json R] --db D --out FILE\n"
                           "  prepares the receipt stored in D through template T (default: the\n"
                           "  printpf.fr3 beside the program) and writes FILE as PDF when it ends\n"
                           "  in .pdf, else as PNG pages (FILE, FILE-2, FILE-3 ...); with --json,\n"
                           "  first stores receipt R (JSON as for store; - for standard input) in D\n";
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
    int dpi = 150;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (i + 1 >= arguments.size())
            return renderUsage();
        const QString value = arguments[++i];
        if (option == u"--template")
            templatePath = value;
        else if (option == u"--db")
            databasePath = value;
        else if (option == u"--out")
            outPath = value;
        else if (option == u"--json")
            jsonPath = value;
        else if (option == u"--dpi" && value.toInt() > 0)
            dpi = value.toInt();
        else
            return renderUsage();
    }
    if (databasePath.isEmpty() || outPath.isEmpty())
        return renderUsage();

    QTextStream err(stderr);
    try {
        if (!jsonPath.isEmpty()) {
            // Store and render in one process: the receipt goes in first, exactly as store does.
            ReceiptStore target(databasePath);
            storeReceiptJson(readReceiptJson(jsonPath), target);
        }
        // Rendering must not create a database where a path was mistyped.
        if (!QFileInfo::exists(databasePath))
            throw Error(QStringLiteral("数据库文件 %1 不存在，请检查 --db 的路径。").arg(databasePath));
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
            err << QStringLiteral("报表没有页面（模板不存在或没有票据明细），没有写出文件。") << '\n';
        } else if (outPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            report::ReportExport::toPdf(prepared, outPath);
        } else {
            report::ReportExport::toPng(prepared, outPath, dpi);
        }
        return prepared.errors.isEmpty() ? 0 : 1;
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    }
}

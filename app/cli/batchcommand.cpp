/*
 * Reads a batch file of receipts, checks all of them, numbers them against the journal, lays them
 * out with the template, journals them and then prints one job or writes one PDF. The file becomes
 * a ReceiptBatch, read straight from JSON lines or through a ColumnMatch for a table.
 * BatchNumbering then fills blank numbers against the journal's database. After that, either
 * BatchPdf checks the layout for a PDF or LayoutEngine prepares every page for a printer. Each
 * refusal, conflict or layout error returns 1 before BatchIssue records anything. A print that
 * fails after issuing also returns 1, and its message says the receipts are already journaled.
 */
#include "commands.h"
#include "commandline.h"
#include "inputfile.h"
#include "printtarget.h"

#include "batch/batchdataset.h"
#include "batch/batchfile.h"
#include "batch/batchissue.h"
#include "batch/batchpdf.h"
#include "batch/batchnumbering.h"
#include "batch/columnmatch.h"
#include "batch/receiptbatch.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "form/continuousform.h"
#include "journal/journal.h"
#include "print/printercatalog.h"
#include "print/reportprinting.h"
#include "report/layoutengine.h"
#include "report/outputpath.h"
#include "report/overflowcheck.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "store/receiptstore.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <exception>

// batch FILE: many receipts from a spreadsheet or JSON lines, checked all before any prints, then
// printed as one job (or written as one PDF), each receipt on forms of its own, each journaled
// as issued before the job is handed over.

namespace {

// Always two decimals, so a sum of 12.5 prints as "12.50" in both the dry-run and the issued
// summaries.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Only receipts flagged as reprints are counted; every other receipt is a new issue. For example,
// 10 receipts with 3 reprints report 7 new and 3 reprinted.
int reprintCount(const ReceiptBatch &batch)
{
    return int(std::count_if(batch.receipts.cbegin(), batch.receipts.cend(),
                             [](const BatchReceipt &r) { return r.reprint; }));
}

// --dry-run: what would print, and nothing touched.
int reportTrial(const ReceiptBatch &batch, QTextStream &out, QTextStream &err)
{
    // Callers reach this only after an empty batch has been thrown out, which the unchecked
    // first() and last() below depend on.
    const int reprints = reprintCount(batch);
    out << QStringLiteral("共 %1 张票据（新开 %2 张，重印 %3 张），合计 %4 元。")
               .arg(batch.receipts.size()).arg(batch.receipts.size() - reprints).arg(reprints)
               .arg(money(batch.sum()))
        << '\n'
        << QStringLiteral("第一张：") << batch.receipts.first().summary() << '\n'
        << QStringLiteral("最后一张：") << batch.receipts.last().summary() << '\n';
    // A number can still be blank here when the journal had nothing to follow, or when numbering
    // was skipped because no journal exists yet. Each such receipt is only a warning, not a
    // refusal.
    for (const BatchReceipt &receipt : batch.receipts) {
        if (receipt.header.number.isEmpty())
            err << "warning: " << QStringLiteral("%1的票据没有号码：票据记录中没有可以接着编号的号码。").arg(receipt.rowsText())
                << '\n';
    }
    out << QStringLiteral("试运行：没有存入、打印或记入任何票据。") << '\n';
    return 0;
}

} // namespace

int runBatchCommand(const QStringList &arguments)
{
    CommandLine command(
        QStringLiteral("batch"),
        QStringLiteral("FILE [--template T] [--db DB] [--journal URL]\n"
                       "[--printer NAME | --out FILE.pdf] [--dry-run]\n"
                       "[--column 字段=列名 ...] [--mapping FILE]"),
        QStringLiteral("  prints every receipt of FILE: JSON lines (one receipt a line, as store reads it),\n"
                       "  CSV (UTF-8 or GB18030) or XLSX whose first row names the columns; consecutive rows\n"
                       "  with the same 发票号码 make one receipt, a blank number gets the next number.\n"
                       "  Everything is checked first: one bad row stops the batch and nothing prints.\n"
                       "  --column and --mapping (lines 字段=列名) say which column fills a field.\n"
                       "  --dry-run checks and reports without storing, journaling or printing.\n"
                       "  Without --printer or --out: the template's printer. DB (default: the program's\n"
                       "  own printdb.mdb) keeps the last receipt; the journal (URL, else journal.db\n"
                       "  beside DB) gets every receipt.\n"));
    command.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The receipts: JSON lines, CSV or XLSX."));
    command.addTemplateOption();
    command.addDatabaseOption();
    command.addJournalOption();
    command.addPrinterOption(QStringLiteral("the template's printer"));
    command.addOption(QCommandLineOption(QStringLiteral("out"),
                                         QStringLiteral("Writes one PDF instead of printing."),
                                         QStringLiteral("FILE.pdf")));
    command.addOption(QCommandLineOption(QStringLiteral("dry-run"),
                                         QStringLiteral("Checks and reports without storing, journaling or printing.")));
    command.addOption(QCommandLineOption(QStringLiteral("column"),
                                         QStringLiteral("The column that fills a field; may be given again."),
                                         QStringLiteral("字段=列名")));
    command.addOption(QCommandLineOption(QStringLiteral("mapping"),
                                         QStringLiteral("A file of 字段=列名 lines; may be given again."),
                                         QStringLiteral("FILE")));
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    const QString printerName = command.printerName();
    const QString outPath = command.value(QStringLiteral("out"));
    // Exactly one FILE is allowed, and --printer and --out exclude each other; giving both ends
    // with exit code 2 and the help.
    if (command.positionalArguments().size() != 1 || (!printerName.isEmpty() && !outPath.isEmpty()))
        return command.usageError();
    const QString filePath = command.positionalArguments().front();
    const QString journalUrl = command.journalUrl();
    const bool dryRun = command.isSet(QStringLiteral("dry-run"));
    const QStringList columnPairs = command.values(QStringLiteral("column"));
    const QStringList mappingFiles = command.values(QStringLiteral("mapping"));
    const QString templatePath = command.templatePath();
    const QString databasePath = command.databasePath();

    QTextStream err(stderr);
    QTextStream out(stdout);
    try {
        requireInputFile(filePath, QStringLiteral("FILE"), QStringLiteral("批量文件"));
        ColumnMapping mapping;
        // Each mapping file is checked to exist before it is read, so a missing one is reported
        // under the --mapping option's name rather than as a read error.
        for (const QString &path : mappingFiles) {
            requireInputFile(path, QStringLiteral("--mapping"), QStringLiteral("列对应文件"));
            mapping.addFile(path);
        }
        for (const QString &pair : columnPairs)
            mapping.add(pair);

        // 1. Read and check every receipt; nothing is touched until all are good.
        const BatchFile file = BatchFile::read(filePath);
        ReceiptBatch batch;
        // JSON lines carry field names of their own, so any column mapping is only warned about
        // and ignored.
        if (file.kind == BatchFile::Kind::JsonLines) {
            if (!mapping.isEmpty())
                err << "warning: " << QStringLiteral("JSON 行文件按字段名读取，--column 和 --mapping 不起作用。") << '\n';
            batch = ReceiptBatch::fromJsonLines(file.bytes);
        } else {
            // A table with no header row gives nothing to match fields against, so it is an Error
            // rather than an empty batch.
            if (file.table.columns.isEmpty())
                throw Error(QStringLiteral("批量文件 %1 是空的：第一行应写列名。").arg(QDir::toNativeSeparators(filePath)));
            const ColumnMatch match(file.table.columns, mapping);
            const QStringList unmatched = match.unmatchedColumns();
            // Extra columns only produce a note; a missing required field stops the run below with
            // exit 1. That message suggests a --column for the first missing field, e.g. "--column
            // 发票号码=列名".
            if (!unmatched.isEmpty())
                err << "note: " << QStringLiteral("这些列没有对应票据的字段，不会打印：%1。需要时用 --column 字段=列名 指定。")
                                       .arg(unmatched.join(QStringLiteral("、")))
                    << '\n';
            const QStringList missing = match.missingRequired();
            if (!missing.isEmpty()) {
                err << "error: " << QStringLiteral("文件中没有对应“%1”的列（文件的列：%2）。请用 --column %3=列名 指定；没有打印任何票据。")
                                        .arg(missing.join(QStringLiteral("”和“")),
                                             file.table.columns.join(QStringLiteral("、")), missing.first())
                    << '\n';
                return 1;
            }
            batch = ReceiptBatch::fromTable(file.table, match);
        }
        // Every refusal is listed before returning, so one run reports all bad rows instead of
        // stopping at the first.
        if (!batch.refusals.isEmpty()) {
            for (const BatchRefusal &refusal : batch.refusals)
                err << "error: " << refusal.text() << '\n';
            err << QStringLiteral("有 %1 处错误，没有存入、打印或记入任何票据。请改正文件后再试。").arg(batch.refusals.size())
                << '\n';
            return 1;
        }
        if (batch.receipts.isEmpty())
            throw Error(QStringLiteral("批量文件 %1 中没有票据。").arg(QDir::toNativeSeparators(filePath)));

        requireInputFile(templatePath, QStringLiteral("--template"), QStringLiteral("模板文件"));
        report::Report templateReport;
        report::loadTemplate(templateReport, templatePath);
        // Page-length warnings from ContinuousForm never stop the batch; each page of the template
        // is checked and warned about separately.
        for (const report::Page &page : templateReport.pages()) {
            const QString warning = report::ContinuousForm::lengthWarning(page.size());
            if (!warning.isEmpty())
                err << "warning: " << QStringLiteral("模板 %1：").arg(QDir::toNativeSeparators(templatePath))
                    << warning << '\n';
        }

        // 2. Numbers against the journal: blanks get the next ones, reprints are found, a number
        // issued for another receipt stops the batch.
        const JournalLocation location = Journal::locationFor(journalUrl, databasePath);
        // Only an unshared journal whose file is missing takes this branch. It returns before any
        // Journal is built, so numbering is skipped and blank numbers stay blank in the trial
        // report.
        if (dryRun && !location.isShared() && !QFileInfo::exists(location.path)) {
            // A trial run makes no journal: with none yet, no number is issued and none proposed.
            out << QStringLiteral("票据记录 %1 还不存在：号码无需核对，空白的号码不会编号。")
                       .arg(QDir::toNativeSeparators(location.path))
                << '\n';
            return reportTrial(batch, out, err);
        }
        Journal journal(location, databasePath);
        // The batch is changed in place: blank numbers are filled in and reprints are marked. A
        // number already issued for another receipt comes back as a conflict line, and any
        // conflict ends the run with nothing stored.
        const QStringList conflicts = BatchNumbering::apply(batch, journal.database());
        if (!conflicts.isEmpty()) {
            for (const QString &line : conflicts)
                err << "error: " << line << '\n';
            err << QStringLiteral("没有存入、打印或记入任何票据。") << '\n';
            return 1;
        }

        // Counted after numbering because apply is what marks the reprints; the summary printed
        // after issuing uses this count.
        const int reprints = reprintCount(batch);
        // A dry run against an existing journal stops here, after numbering, so its report shows
        // the numbers that a real run would assign.
        if (dryRun)
            return reportTrial(batch, out, err);
        for (const BatchReceipt &receipt : batch.receipts) {
            if (receipt.header.number.isEmpty())
                err << "warning: " << QStringLiteral("%1的票据没有号码：票据记录中没有可以接着编号的号码。").arg(receipt.rowsText())
                    << '\n';
        }

        // 3. All receipts laid out in one run of the template, from memory. A PDF is checked
        // now and written a receipt at a time below, so that its memory stays that of one
        // receipt however long the batch; a print job takes the prepared pages whole.
        BatchDataset dataset(batch.receipts);
        // Only one of the two is filled: streamed when writing a PDF, prepared when printing.
        // Steps 4 and 6 branch on outPath in the same way, so each branch reads only its own.
        std::optional<BatchPdf> streamed;
        report::PreparedReport prepared;
        qsizetype pageCount = 0;
        if (!outPath.isEmpty()) {
            streamed.emplace(templateReport, dataset);
            BatchPdf::Checked checked;
            try {
                // A layout failure in the PDF check is caught here, rather than by the outer
                // handler, so that its message is followed by the line saying nothing was issued.
                checked = streamed->check();
            } catch (const Error &error) {
                err << error.message() << '\n' << QStringLiteral("没有存入、打印或记入任何票据。") << '\n';
                return 1;
            }
            for (const QString &line : std::as_const(checked.overflows))
                err << line << '\n';
            // The page count from either branch goes into the summary line printed once the job is
            // out.
            pageCount = checked.pages;
        } else {
            report::LayoutEngine engine(templateReport);
            engine.addDataset(&dataset);
            // The callback points the dataset at the receipt being laid out through select, so
            // each pass of the template sees that receipt's data.
            prepared = engine.prepareEach(dataset.receiptCount(), [&](int receipt) { dataset.select(receipt); });
            if (!prepared.errors.isEmpty()) {
                err << QStringLiteral("发生下列的错误:") << '\n';
                for (const QString &line : prepared.errors)
                    err << line << '\n';
                err << QStringLiteral("没有存入、打印或记入任何票据。") << '\n';
                return 1;
            }
            // A template without pages yields an empty prepared report, which is refused before
            // anything is journaled.
            if (prepared.isEmpty())
                throw Error(QStringLiteral("模板 %1 没有页面，没有打印。").arg(QDir::toNativeSeparators(templatePath)));
            // Overflow findings are printed as warnings only; they never stop the batch.
            for (const QString &line :
                 report::OverflowCheck::describe(report::OverflowCheck::check(prepared, &templateReport)))
                err << line << '\n';
            pageCount = prepared.pages.size();
        }

        // 4. Where the job goes, settled before anything is kept.
        QString target;
        // These are the files that the PDF must not overwrite; the same list is passed to
        // OutputPath::check and to BatchPdf::write.
        const QStringList inputs = {filePath, databasePath, templatePath};
        if (!outPath.isEmpty())
            report::OutputPath::check(outPath, inputs);
        else
            target = printTarget(PrinterCatalog(), printerName, templateReport.printOptions().printerName);

        // 5. The last receipt stays in printdb.mdb, as the 打印 button leaves a receipt; every
        // receipt is issued, so each is journaled, durably, before the job is handed over.
        // The shared journal's outbox is sent below, once the job is out.
        try {
            // Nothing has been printed yet, so a failure here leaves no paper out of step with the
            // journal and simply returns 1.
            BatchIssue::issue(batch, databasePath, journal);
        } catch (const Error &error) {
            err << "error: " << error.message() << '\n';
            return 1;
        }

        // 6. One job (or one PDF) with every receipt.
        const QString issued = QStringLiteral("%1 张票据（新开 %2 张，重印 %3 张），%4 页，合计 %5 元")
                                   .arg(batch.receipts.size()).arg(batch.receipts.size() - reprints)
                                   .arg(reprints).arg(pageCount).arg(money(batch.sum()));
        // From here on the receipts are already journaled. A failed print or write reports the
        // first and last numbers so that the user can reprint or void that range.
        try {
            if (!outPath.isEmpty()) {
                streamed->write(outPath, inputs);
                out << QStringLiteral("已写出 %1：%2。").arg(QDir::toNativeSeparators(outPath), issued) << '\n';
            } else {
                // One copy for the whole job; the document name shows the file name and count,
                // e.g. "批量打印 a.csv（12 张）".
                QPrinter printer(QPrinter::HighResolution);
                printer.setPrinterName(target);
                printer.setDocName(QStringLiteral("批量打印 %1（%2 张）")
                                       .arg(QFileInfo(filePath).fileName()).arg(batch.receipts.size()));
                printer.setCopyCount(1);
                ReportPrinting::print(prepared, printer);
                out << QStringLiteral("已发送到打印机“%1”：%2。").arg(target, issued) << '\n';
            }
        } catch (const Error &error) {
            err << "error: " << error.message() << '\n'
                << QStringLiteral("这 %1 张票据已记入票据记录，但没有打印出来；请在票据记录中重印或作废它们（%2 到 %3）。")
                       .arg(batch.receipts.size())
                       .arg(batch.receipts.first().header.number, batch.receipts.last().header.number)
                << '\n';
            return 1;
        }
        // Sending the shared journal's outbox comes last. Receipts still pending only produce a
        // warning, because they are already kept locally and printed, so the exit code stays 0.
        const Journal::SyncResult sent = journal.sync();
        if (sent.pending > 0)
            err << "warning: " << sent.pending << QStringLiteral(" 张票据等待发送到票据记录 ")
                << journal.location().display() << QStringLiteral("：") << sent.error << '\n';
        return 0;
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    } catch (const std::exception &error) {
        err << "error: " << error.what() << '\n';
        return 1;
    }
}

#include "journalxlsx.h"

#include "journalcsv.h"
#include "journaldatabase.h"

#include "core/error.h"
#include "core/outputpath.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>

namespace {

QString failure(const QString &path, const QString &why)
{
    return u"无法写入 %1：%2"_qs.arg(QDir::toNativeSeparators(path), why);
}

// The workbook is closed (and written) exactly once, also when a write throws half-way.
struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};

// The CSV columns that hold amounts.
bool isAmountColumn(const QString &caption)
{
    return caption == u"小写金额";
}
bool isCountColumn(const QString &caption)
{
    return caption == u"重印次数";
}

} // namespace

namespace JournalXlsx {

qint64 exportTo(JournalDatabase &journal, const JournalFilter &filter, const QString &path,
                const QStringList &protectedFiles)
{
    OutputPath::check(path, journal.files() + protectedFiles);
    // libxlsxwriter writes a path of its own: a scratch file, copied over through QSaveFile once
    // complete, so a failure never leaves a half-written workbook where the old one was.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw Error(failure(path, scratch.errorString()));
    const QByteArray scratchPath = QFile::encodeName(scratch.filePath(u"journal.xlsx"_qs));

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as written: a large journal needs no more memory
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(scratchPath.constData(), &options));
    if (!workbook)
        throw Error(failure(path, u"无法建立工作簿。"_qs));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), "票据记录");
    lxw_format *caption = workbook_add_format(workbook.get());
    format_set_bold(caption);
    lxw_format *text = workbook_add_format(workbook.get());
    format_set_num_format(text, "@");
    lxw_format *amount = workbook_add_format(workbook.get());
    format_set_num_format(amount, "0.00");

    QStringList captions = JournalCsv::columns();
    captions << u"状态"_qs << u"作废原因"_qs;
    for (int column = 0; column < captions.size(); ++column) {
        worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column].toUtf8().constData(), caption);
        const double width = isAmountColumn(captions[column]) ? 12 : captions[column] == u"项目" ? 40 : 14;
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    }

    qint64 count = 0;
    lxw_row_t row = 0;
    const auto writeRecord = [&](const JournalRecord &record) {
        ++row;
        QStringList cells = JournalCsv::row(record);
        cells << record.stateText() << record.voidReason;
        for (int column = 0; column < cells.size() && column < captions.size(); ++column) {
            const QString &cell = cells[column];
            lxw_error status = LXW_NO_ERROR;
            if (isAmountColumn(captions[column]) && !cell.isEmpty()) {
                bool ok = false;
                const double value = cell.trimmed().toDouble(&ok);
                status = ok ? worksheet_write_number(sheet, row, lxw_col_t(column), value, amount)
                            : worksheet_write_string(sheet, row, lxw_col_t(column), cell.toUtf8().constData(), text);
            } else if (isCountColumn(captions[column])) {
                status = worksheet_write_number(sheet, row, lxw_col_t(column), cell.toDouble(), nullptr);
            } else if (!cell.isEmpty()) {
                // Numbers such as 000125 stay text: a spreadsheet would drop their zeros.
                status = worksheet_write_string(sheet, row, lxw_col_t(column), cell.toUtf8().constData(), text);
            }
            if (status != LXW_NO_ERROR)
                throw Error(failure(path, QString::fromUtf8(lxw_strerror(status))));
        }
        ++count;
    };
    journal.forEach(filter, writeRecord);
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw Error(failure(path, QString::fromUtf8(lxw_strerror(closed))));

    QFile written(QFile::decodeName(scratchPath));
    if (!written.open(QIODevice::ReadOnly))
        throw Error(failure(path, written.errorString()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(written.readAll()) < 0 || !file.commit())
        throw Error(failure(path, file.errorString()));
    return count;
}

} // namespace JournalXlsx

#include "journalxlsx.h"

#include "journalcsv.h"
#include "journaldatabase.h"

#include "core/error.h"
#include "core/outputpath.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>

namespace {

QString failure(const QString &path, const QString &why)
{
    return u"无法写入 %1：%2"_qs.arg(QDir::toNativeSeparators(path), why);
}

// libxlsxwriter, opened when first used. It writes its zip through libminizip's zipOpen, a name
// QuaZip (linked for the batch's XLSX reader) exports too: bound the usual way, the workbook would
// go through QuaZip's and crash. Opened with its own symbols first (deep binding), it keeps to
// libminizip.
class XlsxWriter
{
public:
    static const XlsxWriter &get()
    {
        static const XlsxWriter library;
        if (!library.m_error.isEmpty())
            throw Error(library.m_error);
        return library;
    }

    decltype(&workbook_new_opt) workbookNew = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;

private:
    XlsxWriter()
    {
        m_library.setFileNameAndVersion(u"xlsxwriter"_qs, 4);
        m_library.setLoadHints(QLibrary::DeepBindHint);
        if (!m_library.load()) {
            m_error = u"无法导出 Excel 文件：找不到 libxlsxwriter（请安装 libxlsxwriter4）：%1"_qs.arg(m_library.errorString());
            return;
        }
        const auto resolve = [this](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(m_library.resolve(name));
            if (!function && m_error.isEmpty())
                m_error = u"无法导出 Excel 文件：libxlsxwriter 缺少 %1。"_qs.arg(QString::fromLatin1(name));
        };
        resolve(workbookNew, "workbook_new_opt");
        resolve(addWorksheet, "workbook_add_worksheet");
        resolve(addFormat, "workbook_add_format");
        resolve(setBold, "format_set_bold");
        resolve(setNumFormat, "format_set_num_format");
        resolve(writeString, "worksheet_write_string");
        resolve(writeNumber, "worksheet_write_number");
        resolve(setColumn, "worksheet_set_column");
        resolve(close, "workbook_close");
        resolve(errorText, "lxw_strerror");
    }

    QLibrary m_library;
    QString m_error;
};

// The workbook is closed (and written) exactly once, also when a write throws half-way.
struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { XlsxWriter::get().close(workbook); }
};

// The CSV columns that hold amounts and counts.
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
    const XlsxWriter &xlsx = XlsxWriter::get();
    // libxlsxwriter writes a path of its own: a scratch file, copied over through QSaveFile once
    // complete, so a failure never leaves a half-written workbook where the old one was.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw Error(failure(path, scratch.errorString()));
    const QByteArray scratchPath = QFile::encodeName(scratch.filePath(u"journal.xlsx"_qs));

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as written: a large journal needs no more memory
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        xlsx.workbookNew(scratchPath.constData(), &options));
    if (!workbook)
        throw Error(failure(path, u"无法建立工作簿。"_qs));
    lxw_worksheet *sheet = xlsx.addWorksheet(workbook.get(), "票据记录");
    lxw_format *caption = xlsx.addFormat(workbook.get());
    xlsx.setBold(caption);
    lxw_format *text = xlsx.addFormat(workbook.get());
    xlsx.setNumFormat(text, "@");
    lxw_format *amount = xlsx.addFormat(workbook.get());
    xlsx.setNumFormat(amount, "0.00");

    QStringList captions = JournalCsv::columns();
    captions << u"状态"_qs << u"作废原因"_qs;
    for (int column = 0; column < captions.size(); ++column) {
        xlsx.writeString(sheet, 0, lxw_col_t(column), captions[column].toUtf8().constData(), caption);
        const double width = isAmountColumn(captions[column]) ? 12 : captions[column] == u"项目" ? 40 : 14;
        xlsx.setColumn(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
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
                status = ok ? xlsx.writeNumber(sheet, row, lxw_col_t(column), value, amount)
                            : xlsx.writeString(sheet, row, lxw_col_t(column), cell.toUtf8().constData(), text);
            } else if (isCountColumn(captions[column])) {
                status = xlsx.writeNumber(sheet, row, lxw_col_t(column), cell.toDouble(), nullptr);
            } else if (!cell.isEmpty()) {
                // Numbers such as 000125 stay text: a spreadsheet would drop their zeros.
                status = xlsx.writeString(sheet, row, lxw_col_t(column), cell.toUtf8().constData(), text);
            }
            if (status != LXW_NO_ERROR)
                throw Error(failure(path, QString::fromUtf8(xlsx.errorText(status))));
        }
        ++count;
    };
    journal.forEach(filter, writeRecord);
    const lxw_error closed = xlsx.close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw Error(failure(path, QString::fromUtf8(xlsx.errorText(closed))));

    QFile written(QFile::decodeName(scratchPath));
    if (!written.open(QIODevice::ReadOnly))
        throw Error(failure(path, written.errorString()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(written.readAll()) < 0 || !file.commit())
        throw Error(failure(path, file.errorString()));
    return count;
}

} // namespace JournalXlsx

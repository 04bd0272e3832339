/*
 * Turns the bytes of a spreadsheet's CSV export into a BatchTable. read decodes the whole file
 * with decode and picks the separator from the first line with separatorOf. It then walks the text
 * one character at a time, gathering cells into records and noting the file line each record
 * starts on. Blank records are dropped afterwards: the first record left names the columns and the
 * rest become rows.
 */
#include "batch/csvreader.h"

#include "core/error.h"

#include <QStringDecoder>

namespace CsvReader {

namespace {

// The separator the header line uses most, outside quotes: comma unless tabs or semicolons win.
QChar separatorOf(const QString &text)
{
    // Counting stops at the first line break outside quotes, so only the header line votes, and
    // separators inside a quoted header cell are not counted.
    int commas = 0, tabs = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    // Ties go to the comma. Tabs must outnumber commas and at least equal semicolons; for the
    // header "a;b\tc" tabs 1, semicolons 1 and commas 0 give a tab.
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

bool allBlank(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    // After a byte order mark the file has declared its encoding, so a decoding error is fatal
    // here and GB18030 is never tried.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes.mid(3));
        if (utf8.hasError())
            throw Error(QStringLiteral("文件以 UTF-8 标记开头，但其中有不是 UTF-8 的字节。请用“CSV UTF-8”重新保存。"));
        return text;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        QString text = utf16.decode(bytes.mid(2));
        if (utf16.hasError())
            throw Error(QStringLiteral("文件以 UTF-16 标记开头，但内容不是完整的 UTF-16 文本。"));
        return text;
    }
    // Without a mark, strict UTF-8 comes first, and plain ASCII always passes here. GB18030 is
    // tried only when UTF-8 fails.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: what a Chinese spreadsheet program writes as plain "CSV" (GBK is its subset).
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    // False when this system's Qt has no converter for GB18030 by that name.
    if (!gb18030.isValid())
        throw Error(QStringLiteral("文件不是 UTF-8 编码，而这台电脑无法读取 GB18030 编码。请把文件另存为“CSV UTF-8”。"));
    text = gb18030.decode(bytes);
    if (gb18030.hasError())
        throw Error(QStringLiteral("文件既不是 UTF-8 也不是 GB18030 编码的文本。请把文件另存为“CSV UTF-8”。"));
    return text;
}

BatchTable read(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    const QChar separator = separatorOf(text);

    BatchTable table;
    QList<BatchTable::Row> records;
    BatchTable::Row record;
    QString field;
    // Counts physical lines, including line breaks inside quoted cells, so fileRow and the
    // unclosed-quote message give the line a record starts on, not its record index.
    int line = 1;
    record.fileRow = 1;
    bool quoted = false;
    bool fieldStarted = false; // something of this record was read
    int quoteStart = 0;
    const qsizetype size = text.size();
    auto endField = [&] {
        record.cells << field;
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        records << record;
        record = BatchTable::Row();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote. A single quote ends the
                // quoted part, and any text after it, up to the separator, joins the same cell
                // unquoted.
                if (i + 1 < size && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (!fieldStarted) {
            record.fileRow = line;
            fieldStarted = true;
        }
        // A quote opens a quoted cell only while the cell is still blank, and the leading spaces
        // before it are dropped. A quote in mid-cell, as in 5"3, stays literal text.
        if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            quoteStart = line;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CRLF counts as one break, and a lone CR also ends a record.
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            endRecord();
            ++line;
        } else {
            field += c;
        }
    }
    if (quoted)
        throw Error(QStringLiteral("第 %1 行的引号没有结束：从那里到文件末尾都成了一个格子。请检查那一行的引号。")
                        .arg(quoteStart));
    // Keeps a last record that has no line break after it. When the file does end with a break,
    // fieldStarted is false and no empty record is added.
    if (fieldStarted)
        endRecord();

    // The first record that is not blank names the columns; blank records (trailing empty lines,
    // rows of bare separators) are no rows.
    bool header = true;
    for (BatchTable::Row &row : records) {
        if (allBlank(row.cells))
            continue;
        if (header) {
            // Only header names are trimmed; row cells keep their spaces, and a row may have more
            // or fewer cells than there are columns.
            for (const QString &name : row.cells)
                table.columns << name.trimmed();
            header = false;
        } else {
            table.rows << std::move(row);
        }
    }
    return table;
}

} // namespace CsvReader

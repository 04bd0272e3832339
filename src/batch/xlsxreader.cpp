/*
 * Reads the first worksheet of an XLSX workbook held in memory into a BatchTable of text rows.
 * Workbook opens the bytes as a ZIP archive and hands out its parts under a size limit.
 * firstSheetPart finds which worksheet part to read, and sharedStrings and dateStyles read the
 * tables that cells refer to by index. read then streams the sheet's rows and cells through those
 * tables. Every helper throws Error on a failing part, so read returns either a whole table or
 * nothing, and the first non-blank row becomes the column names.
 */
#include "batch/xlsxreader.h"

#include "core/boundedread.h"
#include "core/error.h"
#include "core/numbertext.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace XlsxReader {

namespace {

// A part larger than this is no list of receipts, and would only fill the memory (a ZIP bomb).
constexpr qint64 MaxPartSize = 256ll * 1024 * 1024;
constexpr int MaxColumns = 16384; // as many as a spreadsheet program allows
// A row whose r is above this limit is numbered after the previous row instead.
constexpr int MaxRows = 1048576;
// Cells kept, counting the empty ones before a cell far to the right: a sheet of one cell at the
// last column in every row must not take gigabytes.
constexpr qint64 MaxCells = 20'000'000;

// Holds the ZIP archive over its own copy of the bytes, with the uncompressed size each directory
// entry declares, so a part can be refused before it is inflated.
class Workbook
{
public:
    explicit Workbook(const QByteArray &bytes)
        : m_bytes(bytes), m_buffer(&m_bytes), m_zip(&m_buffer)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw Error(QStringLiteral("文件不是 XLSX 工作簿（不是有效的 ZIP 文件）。"));
        const QList<QuaZipFileInfo64> entries = m_zip.getFileInfoList64();
        for (const QuaZipFileInfo64 &entry : entries)
            m_sizes.insert(entry.name, entry.uncompressedSize);
    }

    bool has(const QString &part) const { return m_sizes.contains(part); }

    QByteArray part(const QString &name)
    {
        if (!has(name))
            throw Error(QStringLiteral("XLSX 工作簿中缺少 %1。").arg(name));
        // The declared size is checked first, so an oversized part that declares its size honestly
        // is refused without inflating anything.
        if (m_sizes.value(name) > MaxPartSize)
            throw Error(QStringLiteral("XLSX 工作簿中的 %1 解压后超过 %2 MB，不像是一份票据清单。")
                            .arg(name).arg(MaxPartSize / (1024 * 1024)));
        if (!m_zip.setCurrentFile(name))
            throw Error(QStringLiteral("无法读取 XLSX 工作簿中的 %1。").arg(name));
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("无法读取 XLSX 工作簿中的 %1（ZIP 错误 %2）。").arg(name).arg(file.getZipError()));
        // No more than the limit, whatever the directory promised.
        const QByteArray data = readBounded(file, MaxPartSize);
        // readBounded returns limit + 1 bytes when more remain, so a size above the limit means
        // the entry inflated to more than it declared.
        if (data.size() > MaxPartSize)
            throw Error(QStringLiteral("XLSX 工作簿中的 %1 解压后太大。").arg(name));
        // The checksum of a fully read entry is compared when the entry is closed, so the ZIP
        // error is read only after close.
        file.close();
        if (file.getZipError() != UNZ_OK)
            throw Error(QStringLiteral("XLSX 工作簿中的 %1 已损坏（校验失败）。").arg(name));
        return data;
    }

private:
    // The three members are built in declaration order: m_buffer wraps m_bytes and m_zip reads
    // m_buffer, so reordering them would hand QuaZip a device that is not yet built.
    QByteArray m_bytes;
    QBuffer m_buffer;
    QuaZip m_zip;
    // Maps each entry name to its declared uncompressed size; with duplicate names the later entry
    // wins.
    QHash<QString, qint64> m_sizes;
};

// Reports the part together with the reader's line, column and message, and never returns, so
// callers need no value after the call.
[[noreturn]] void xmlFailed(const QString &part, const QXmlStreamReader &xml)
{
    throw Error(QStringLiteral("XLSX 工作簿中的 %1 不是有效的 XML（第 %2 行第 %3 列）：%4")
                    .arg(part).arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString()));
}

// The worksheet the workbook lists first, as a part name ("xl/worksheets/sheet1.xml").
QString firstSheetPart(Workbook &book)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    QString relationId;
    {
        QXmlStreamReader xml(book.part(workbookPart));
        // Stops at the first <sheet> that has an id; name() is the local name, so a prefixed r:id
        // matches "id".
        while (!xml.atEnd() && relationId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == u"id")
                        relationId = attribute.value().toString();
                }
            }
        }
        if (xml.hasError())
            xmlFailed(workbookPart, xml);
    }
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    // With no relation id or no relationships part, the lookup is skipped and the conventional
    // first-sheet name is tried.
    if (!relationId.isEmpty() && book.has(relsPart)) {
        QXmlStreamReader xml(book.part(relsPart));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QStringLiteral("Id")) == relationId) {
                QString target = xml.attributes().value(QStringLiteral("Target")).toString();
                // A target starting with / is relative to the package root, any other target to
                // xl/: "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
                if (target.startsWith(u'/'))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
        if (xml.hasError())
            xmlFailed(relsPart, xml);
    }
    // Also reached when no Relationship carried the sheet's id.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    if (book.has(fallback))
        return fallback;
    throw Error(QStringLiteral("XLSX 工作簿中没有工作表。"));
}

// Returns the shared strings in the order of their <si> elements, so index 3 picks the fourth. A
// workbook without the part gets an empty list, and any "s" cell then fails in read.
QStringList sharedStrings(Workbook &book)
{
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    QStringList strings;
    if (!book.has(part))
        return strings;
    QXmlStreamReader xml(book.part(part));
    QString current;
    int phonetic = 0; // inside <rPh>: a reading aid, not the cell's text
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"si")
                current.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                current += xml.readElementText();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"si")
                strings << current;
            else if (xml.name() == u"rPh")
                --phonetic;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        xmlFailed(part, xml);
    return strings;
}

// Whether a number format shows a date: the built-in date formats, or a format of its own with
// year or day letters outside quoted text and [colour] or [$-locale] brackets.
bool isDateFormat(int id, const QString &code)
{
    // These are built-in number format ids, which carry no formatCode in the styles part.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // A backslash escapes the next character, and _ and * each take one character for spacing
        // or fill, so that character is skipped: in "\d" the d is literal, not a day.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            bracket = qMax(0, bracket - 1);
        else if (!quoted && bracket == 0)
            bare += c.toLower();
    }
    // For [Red]0.00;"day" the d of Red lies in brackets and "day" is quoted, so the bare text
    // 0.00; gives false, while yyyy-mm-dd gives true.
    return bare.contains(u'y') || bare.contains(u'd');
}

// For each cell style index, whether it shows a date.
QList<bool> dateStyles(Workbook &book)
{
    const QString part = QStringLiteral("xl/styles.xml");
    QList<bool> styles;
    if (!book.has(part))
        return styles;
    QXmlStreamReader xml(book.part(part));
    // numFmts comes before cellXfs in the styles part, so each custom code is known by the time an
    // xf that uses it is read.
    QHash<int, QString> codes;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"numFmt")
                codes.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                             xml.attributes().value(QStringLiteral("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                // Only the xf elements inside cellXfs are counted, because a cell's s attribute
                // indexes that list; the xf elements of cellStyleXfs are skipped. An id that has
                // no code and is not built in reads as no date.
                const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                styles << isDateFormat(id, codes.value(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (xml.hasError())
        xmlFailed(part, xml);
    return styles;
}

// "BC12" -> column 54 (0-based); -1 when the reference has no letters.
int columnOfReference(QStringView reference)
{
    // The letters build a base-26 number with A as 1: "BC12" gives 2 * 26 + 3 = 55, which is 54
    // after the 0-based shift. A digit ends the scan, and a lowercase letter counts as no letter.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c >= u'A' && c <= u'Z') {
            column = column * 26 + (c.unicode() - u'A' + 1);
            ++letters;
            // More than three letters is past any column, and the caller then uses the next column
            // instead.
            if (letters > 3)
                return -1;
        } else {
            break;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

// Stored text that does not parse as a finite double is returned unchanged.
QString numberText(const QString &stored, bool date)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return stored;
    // A serial below 1 or at or above the bound keeps its number form, so a time-only value such
    // as 0.5 does not become a date. For example, 1.75 floors to 1, one day after 1899-12-30,
    // giving 1899-12-31.
    if (date && value >= 1 && value < 2958466) {
        // Serial days since 1899-12-30 (the workbook's 1900 date system); the time of day is
        // the fraction and a receipt's date has none.
        return QDate(1899, 12, 30).addDays(qint64(std::floor(value))).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // As the program writes numbers, so the item grid reads it back exactly as shown.
    return NumberText::format(value);
}

} // namespace

BatchTable read(const QByteArray &bytes)
{
    // The sheet part, the shared strings and the date styles are resolved before the sheet is
    // streamed, because its cells refer to them by index.
    Workbook book(bytes);
    const QString sheetPart = firstSheetPart(book);
    const QStringList strings = sharedStrings(book);
    const QList<bool> dates = dateStyles(book);

    QXmlStreamReader xml(book.part(sheetPart));
    QList<BatchTable::Row> rows;
    BatchTable::Row row;
    bool inRow = false;
    // The number given to the next row; assigned row numbers only grow.
    int nextRow = 1;
    int nextColumn = 0;
    qint64 cells = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QStringLiteral("r"));
            bool ok = false;
            const int number = r.toInt(&ok);
            row = BatchTable::Row();
            // A missing, unreadable, repeated or backward r, or one past MaxRows, gets the number
            // after the previous row: rows with r="3" then r="2" read as 3 and 4.
            row.fileRow = ok && number >= nextRow && number <= MaxRows ? number : nextRow;
            nextRow = row.fileRow + 1;
            nextColumn = 0;
            inRow = true;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"row") {
            // An end tag without a row in progress adds nothing.
            if (inRow)
                rows << row;
            inRow = false;
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"c" && inRow) {
            const QXmlStreamAttributes attributes = xml.attributes();
            // A cell without a usable reference takes the column after the previous cell of the
            // row, or 0 for the first cell.
            int column = columnOfReference(attributes.value(QStringLiteral("r")));
            if (column < 0)
                column = nextColumn;
            if (column >= MaxColumns)
                throw Error(QStringLiteral("XLSX 工作表 %1 第 %2 行的格子超出了 %3 列。")
                                .arg(sheetPart).arg(row.fileRow).arg(MaxColumns));
            nextColumn = column + 1;
            const QStringView type = attributes.value(QStringLiteral("t"));
            // A missing s attribute reads as 0, the first style.
            const int style = attributes.value(QStringLiteral("s")).toInt();
            QString value;
            QString inlineText;
            bool hasValue = false;
            // The cell's children: <v> (value, or the cached result of <f>), <is><t> (inline text).
            while (!xml.atEnd()) {
                const auto inner = xml.readNext();
                if (inner == QXmlStreamReader::StartElement && xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (inner == QXmlStreamReader::StartElement && xml.name() == u"t") {
                    // The texts of all <t> elements are appended, which joins the runs of rich
                    // inline text. The loop ends at </c>, so the outer loop continues after the
                    // cell.
                    inlineText += xml.readElementText();
                } else if (inner == QXmlStreamReader::EndElement && xml.name() == u"c") {
                    break;
                }
            }
            QString text;
            if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // A shared-string index outside the list is an error, not an empty cell.
                if (!ok || index < 0 || index >= strings.size())
                    throw Error(QStringLiteral("XLSX 工作表 %1 第 %2 行 %3 列引用了不存在的共享文本 %4。")
                                    .arg(sheetPart).arg(row.fileRow).arg(BatchTable::columnLetter(column), value));
                text = strings.at(index);
            } else if (type == u"b") {
                // Only "1" is true; any other stored value, including none, reads as FALSE.
                text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == u"str" || type == u"e") {
                text = value;
            } else if (hasValue) {
                // The remaining cells, with no type or type "n", are numbers, and a style outside
                // the styles list shows no date. A cell with no <v> stays empty but still takes
                // its column.
                text = numberText(value.trimmed(), style >= 0 && style < dates.size() && dates.at(style));
            }
            // The count grows by the padding plus the cell itself, so a first cell at column 3
            // adds 4. A repeated reference overwrites a column already filled and adds nothing.
            if (column >= row.cells.size()) {
                cells += column + 1 - row.cells.size();
                if (cells > MaxCells)
                    throw Error(QStringLiteral("XLSX 工作表 %1 的格子太多（超过 %2 个），不像是一份票据清单。")
                                    .arg(sheetPart).arg(MaxCells));
            }
            while (row.cells.size() < column)
                row.cells << QString();
            if (row.cells.size() == column)
                row.cells << text;
            else
                row.cells[column] = text;
        }
    }
    if (xml.hasError())
        xmlFailed(sheetPart, xml);

    BatchTable table;
    bool header = true;
    // Blank rows, whose cells are all empty after trimming, are dropped wherever they appear. The
    // first non-blank row is the header and its trimmed texts become the column names; the other
    // rows keep their fileRow.
    for (BatchTable::Row &r : rows) {
        bool blank = true;
        for (const QString &cell : r.cells)
            blank = blank && cell.trimmed().isEmpty();
        if (blank)
            continue;
        if (header) {
            for (const QString &name : r.cells)
                table.columns << name.trimmed();
            header = false;
        } else {
            table.rows << std::move(r);
        }
    }
    return table;
}

} // namespace XlsxReader

/*
 * Builds a ReceiptBatch from a spreadsheet table, from JSON lines, or from journal records. For a
 * table, TableReader walks the rows once and cuts them into groups by 发票号码. readReceipt checks
 * each group's shared header cells and its lines by the item grid's rules, and it records every
 * problem as a refusal instead of stopping. A receipt is appended only when its own checks added
 * no refusal, so the batch can list good receipts beside refused rows. JSON lines are read through
 * ReceiptJson into one ItemGrid, and journal records are copied as they stand.
 */
#include "batch/receiptbatch.h"

#include "batch/batchtable.h"
#include "batch/columnmatch.h"
#include "core/capitals.h"
#include "core/error.h"
#include "core/itemgrid.h"
#include "core/numbertext.h"
#include "core/receiptfields.h"
#include "core/receiptjson.h"
#include "journal/journalrecord.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The number of item rows the grid has, which caps the lines one receipt may have.
constexpr int MaxLines = ItemGrid::LastItemRow - ItemGrid::FirstItemRow + 1;

// A 金额 agrees with 数量 × 单价 when it is that product rounded to the fen, whichever way a
// spreadsheet rounded the half fen; beyond that it is another amount.
constexpr double AmountTolerance = 0.005 + 1e-9; // the nano-fen: the doubles' own error

// Built once, on first use. readReceipt reads header values by position: 0 date, 1 category, 2
// number, 3 customer, 4 address, 5 issuer, 6 payee, 7 remark. This list must keep that order.
const QStringList &headerFields()
{
    static const QStringList fields = ReceiptFields::typedHeaderFields();
    return fields;
}

const QStringList &lineFields()
{
    // Indexed by ItemGrid column, so it must hold at least ItemGrid::ColumnCount fields, in the
    // grid's column order.
    static const QStringList fields = ReceiptFields::typedItemFields();
    return fields;
}

// Reads a spreadsheet's rows into receipts, one group of rows at a time.
class TableReader
{
public:
    TableReader(const BatchTable &table, const ColumnMatch &match, const QDate &today)
        : m_table(table), m_match(match), m_today(today)
    {
        // Each field's column is looked up once. An unmatched field keeps -1, which cell and
        // trimmedCell read as empty text.
        for (const QString &field : headerFields())
            m_headerColumns << match.columnOf(field);
        for (const QString &field : lineFields())
            m_lineColumns << match.columnOf(field);
    }

    ReceiptBatch read()
    {
        // When no column is 发票号码, numberColumn is -1, every number is empty, and each non-blank
        // row is a receipt by itself.
        const int numberColumn = m_match.columnOf(QStringLiteral("发票号码"));
        qsizetype i = 0;
        const qsizetype count = m_table.rows.size();
        while (i < count) {
            const BatchTable::Row &first = m_table.rows[i];
            if (isBlankRow(first)) {
                ++i;
                continue;
            }
            const QString number = cell(first, numberColumn).trimmed();
            qsizetype end = i + 1;
            // A group runs on while the number repeats and stops at a blank row. Rows A, A, B, A
            // make [A,A] and [B], and the fourth row is refused as a returning number; so is the
            // second A in A, blank, A.
            if (!number.isEmpty()) {
                while (end < count && trimmedCell(m_table.rows[end], numberColumn) == number
                       && !isBlankRow(m_table.rows[end]))
                    ++end;
                if (m_numbers.contains(number)) {
                    refuse(first.fileRow, QStringLiteral("发票号码"),
                           QStringLiteral("发票号码“%1”在第 %2 行已用于前面的一张票据；同一张票据的各行必须连在一起。")
                               .arg(number).arg(m_numbers.value(number)));
                }
                m_numbers.insert(number, first.fileRow);
            }
            readReceipt(i, end);
            i = end;
        }
        // m_batch is moved out, so read is called only once on each reader.
        return std::move(m_batch);
    }

private:
    static bool isBlankRow(const BatchTable::Row &row)
    {
        for (const QString &cell : row.cells) {
            if (!cell.trimmed().isEmpty())
                return false;
        }
        return true;
    }

    static QString cell(const BatchTable::Row &row, int column)
    {
        // QList::value gives an empty string past the row's end, so a short row reads as blank
        // cells.
        return column < 0 ? QString() : row.cells.value(column);
    }

    // The cell without its blanks, without copying it.
    static QStringView trimmedCell(const BatchTable::Row &row, int column)
    {
        if (column < 0 || column >= row.cells.size())
            return {};
        return QStringView(row.cells[column]).trimmed();
    }

    // The name used in a refusal: the file's column name, its letter when that header cell is
    // blank, or the field itself when no column matched.
    QString columnName(const QString &field) const
    {
        const int column = m_match.columnOf(field);
        if (column < 0)
            return field;
        const QString name = m_table.columns.value(column);
        return name.isEmpty() ? BatchTable::columnLetter(column) : name;
    }

    void refuse(int row, const QString &field, const QString &message)
    {
        m_batch.refusals.append({row, field.isEmpty() ? QString() : columnName(field), message});
    }

    void readReceipt(qsizetype begin, qsizetype end)
    {
        // Counted here so the later steps can tell whether this group added any refusal.
        const qsizetype refusedBefore = m_batch.refusals.size();
        BatchReceipt receipt;
        receipt.firstRow = m_table.rows[begin].fileRow;
        receipt.lastRow = m_table.rows[end - 1].fileRow;

        // The header: the first row's values; later rows must agree or be blank.
        QStringList header;
        header.reserve(headerFields().size());
        for (int f = 0; f < headerFields().size(); ++f)
            header << cell(m_table.rows[begin], m_headerColumns[f]).trimmed();
        // A later row may leave header cells blank, as merged cells export, but a different value
        // is refused on that later row.
        for (qsizetype r = begin + 1; r < end; ++r) {
            for (int f = 0; f < headerFields().size(); ++f) {
                const QStringView value = trimmedCell(m_table.rows[r], m_headerColumns[f]);
                if (!value.isEmpty() && value != header[f]) {
                    refuse(m_table.rows[r].fileRow, headerFields()[f],
                           QStringLiteral("“%1”与这张票据第 %2 行的“%3”不同；同一张票据的各行必须相同。")
                               .arg(value.toString()).arg(receipt.firstRow).arg(header[f]));
                }
            }
        }
        const QString date = header[0];
        // A blank date means today. parseDate returns an invalid date for text it cannot read, and
        // that is refused.
        receipt.header.invoiceDate = date.isEmpty() ? m_today : ReceiptBatch::parseDate(date);
        if (!receipt.header.invoiceDate.isValid())
            refuse(receipt.firstRow, headerFields()[0],
                   QStringLiteral("“%1”不是日期；请写成 2026-12-13 这样的日期。").arg(date));
        receipt.header.category = header[1];
        receipt.header.number = header[2];
        receipt.header.customer = header[3];
        receipt.header.address = header[4];
        receipt.header.issuer = header[5];
        receipt.header.payee = header[6];
        receipt.header.remark = header[7];

        // The lines, through the grid's own arithmetic: its line rule, its total, its capitals.
        int lines = 0;
        double total = 0;
        for (qsizetype r = begin; r < end; ++r) {
            const BatchTable::Row &row = m_table.rows[r];
            QStringList cells;
            cells.reserve(ItemGrid::ColumnCount);
            for (int c = 0; c < ItemGrid::ColumnCount; ++c)
                cells << cell(row, m_lineColumns[c]).trimmed(); // shares the text when there is nothing to trim
            // Only rows after the first can be skipped this way; a first row goes through readLine
            // even when its line cells are blank.
            if (r > begin && std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.isEmpty(); }))
                continue; // a row of header values only adds no line
            // lines counts refused lines too, so the ninth line is refused even when earlier ones
            // were. The loop stops there, and later rows of the group are not read.
            if (lines == MaxLines) {
                refuse(row.fileRow, QString(),
                       QStringLiteral("票据“%1”从第 %2 行起已有 %3 行项目，一张票据最多 %3 行。")
                           .arg(receipt.header.number).arg(receipt.firstRow).arg(MaxLines));
                break;
            }
            // Only accepted lines join the total and the receipt; a refused line has already left
            // a refusal, which keeps the receipt out.
            if (const std::optional<double> value = readLine(row.fileRow, cells)) {
                // As ItemGrid::columnTotal: every line's amount, top to bottom.
                total += *value;
                receipt.lines << cells;
            }
            ++lines;
        }
        // The total, the capitals and the check for a named line run only when no line was
        // refused, so one bad cell does not bring a second, misleading refusal.
        if (m_batch.refusals.size() == refusedBefore) {
            bool named = false;
            for (const QStringList &line : receipt.lines)
                named = named || !ItemGrid::isBlank(line[ItemGrid::ItemColumn]);
            if (!named)
                refuse(receipt.firstRow, QStringLiteral("项目"),
                       QStringLiteral("这张票据没有一行写了项目，打印出来只有表头。"));
            try {
                if (!std::isfinite(total))
                    throw RangeError(QStringLiteral("金额列的合计超出可以计算的范围。请检查金额列的内容。"));
                // AmountToCapitals throws Error for an amount it cannot write; the catch below
                // turns that into a refusal on 金额.
                receipt.header.capitals = AmountToCapitals(NumberText::format(total, m_separator));
            } catch (const Error &error) {
                refuse(receipt.firstRow, QStringLiteral("金额"), error.message());
            }
            receipt.total = NumberText::format(total, m_separator);
            receipt.totalValue = total;
        }
        if (m_batch.refusals.size() == refusedBefore)
            m_batch.receipts.append(std::move(receipt));
    }

    // Checks one line and gives it its amount by the line rule; the amount as the grid reads it,
    // nothing when the line is refused. Each number is read once: 10,000 rows are checked in less
    // time than the file takes to read.
    std::optional<double> readLine(int fileRow, QStringList &cells)
    {
        const QString &item = cells[ItemGrid::ItemColumn];
        const QString quantity = cells[ItemGrid::QuantityColumn];
        const QString price = cells[ItemGrid::PriceColumn];
        const QString amount = cells[ItemGrid::AmountColumn];
        // When the typed amount is no number, it is refused but counted as 0, so checking goes on
        // and bad 数量 or 单价 cells on the same line are reported too.
        const std::optional<double> given = ItemGrid::readAmount(amount, m_separator);
        if (!given)
            refuse(fileRow, QStringLiteral("金额"), QStringLiteral("“%1”不是数字。").arg(amount));
        double value = given.value_or(0.0);
        const bool quantityBlank = ItemGrid::isBlank(quantity);
        const bool priceBlank = ItemGrid::isBlank(price);
        // With both present, the grid's line rule gives the amount.
        if (!quantityBlank && !priceBlank) {
            QString computed;
            try {
                computed = ItemGrid::lineAmount(quantity, price, m_separator);
            } catch (const NumberFormatError &error) {
                // Name the cell that is no number (both, when neither is).
                const bool badQuantity = !ItemGrid::readAmount(quantity, m_separator);
                const bool badPrice = !ItemGrid::readAmount(price, m_separator);
                if (badQuantity)
                    refuse(fileRow, QStringLiteral("数量"), QStringLiteral("“%1”不是数字。").arg(quantity));
                if (badPrice)
                    refuse(fileRow, QStringLiteral("单价"), QStringLiteral("“%1”不是数字。").arg(price));
                if (!badQuantity && !badPrice)
                    refuse(fileRow, QStringLiteral("金额"), error.message());
                return std::nullopt;
            } catch (const Error &error) {
                refuse(fileRow, QStringLiteral("金额"), error.message());
                return std::nullopt;
            }
            // The product was still worked out first, so a bad 数量 or 单价 is reported even when 金额
            // itself was no number.
            if (!given)
                return std::nullopt;
            const double product = ItemGrid::readAmount(computed, m_separator).value_or(0.0);
            // A blank 金额, or one whose text equals the computed one, is not compared. The
            // allowance grows past a product of one million: at 10,000,000 it is 0.005 × 10, so
            // 0.05. For a product of 4.50, a typed 4.505 passes and 4.51 is refused.
            if (!amount.isEmpty() && computed != amount
                && std::abs(*given - product) > AmountTolerance * std::max(1.0, std::abs(product) * 1e-6)) {
                refuse(fileRow, QStringLiteral("金额"),
                       QStringLiteral("金额 %1 与 数量 %2 × 单价 %3 = %4 不符。").arg(amount, quantity, price, computed));
                return std::nullopt;
            }
            // The grid's text replaces what was typed, so the printed line shows the rule's
            // rounding.
            cells[ItemGrid::AmountColumn] = computed;
            value = product;
        } else {
            // Only one of them: the line rule leaves the amount as typed, but a quantity or price
            // that is no number is still refused, as the grid refuses it.
            for (const auto &[text, field] : {std::pair{quantity, QStringLiteral("数量")}, std::pair{price, QStringLiteral("单价")}}) {
                if (!ItemGrid::isBlank(text) && !ItemGrid::readAmount(text, m_separator)) {
                    refuse(fileRow, field, QStringLiteral("“%1”不是数字。").arg(text));
                    return std::nullopt;
                }
            }
            if (!given)
                return std::nullopt;
        }
        // Checked after the amount may have been computed, so a line with no 项目 but with 数量 and 单价
        // passes.
        if (ItemGrid::isBlank(item) && ItemGrid::isBlank(cells[ItemGrid::AmountColumn])) {
            refuse(fileRow, QStringLiteral("项目"), QStringLiteral("这一行既没有项目也没有金额。"));
            return std::nullopt;
        }
        return value;
    }

    const BatchTable &m_table;
    const ColumnMatch &m_match;
    QDate m_today;
    // The locale's decimal separator, asked for once: building the locale for every number of
    // 10,000 rows cost a fifth of the check.
    const QChar m_separator = NumberText::localeDecimalSeparator();
    QList<int> m_headerColumns;
    QList<int> m_lineColumns;
    QHash<QString, int> m_numbers; // number -> first row, to find a number used twice
    ReceiptBatch m_batch;
};

} // namespace

// Only receipts that passed are in receipts, so refused rows add nothing to the sum.
double ReceiptBatch::sum() const
{
    double total = 0;
    for (const BatchReceipt &receipt : receipts)
        total += receipt.totalValue;
    return total;
}

ReceiptBatch ReceiptBatch::fromTable(const BatchTable &table, const ColumnMatch &match, const QDate &today)
{
    return TableReader(table, match, today).read();
}

ReceiptBatch ReceiptBatch::fromJsonLines(const QByteArray &bytes)
{
    ReceiptBatch batch;
    ItemGrid grid;
    QHash<QString, int> numbers;
    // fileRow is the line's 1-based index, blank lines included, so it matches the line number an
    // editor shows; a byte order mark is stripped from the first line only.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i].trimmed();
        if (i == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3);
        if (line.isEmpty())
            continue;
        const int fileRow = int(i) + 1;
        BatchReceipt receipt;
        receipt.firstRow = receipt.lastRow = fileRow;
        try {
            ReceiptJson::read(line, receipt.header, grid);
        } catch (const Error &error) {
            batch.refusals.append({fileRow, QString(), error.message()});
            continue;
        }
        const QString number = receipt.header.number.trimmed();
        // Every line is a whole receipt, so any repeat of a number is refused, not only one that
        // returns after other receipts.
        if (!number.isEmpty() && numbers.contains(number)) {
            batch.refusals.append({fileRow, QStringLiteral("发票号码"),
                                   QStringLiteral("发票号码“%1”在第 %2 行已用于另一张票据。").arg(number).arg(numbers.value(number))});
            continue;
        }
        if (!number.isEmpty())
            numbers.insert(number, fileRow);
        if (grid.namedRowCount() == 0) {
            batch.refusals.append({fileRow, QStringLiteral("items"),
                                   QStringLiteral("这张票据没有一行写了项目，打印出来只有表头。")});
            continue;
        }
        // Copies every grid row between FirstItemRow and LastItemRow that has at least one
        // non-empty cell; the total comes from the grid's own column total.
        for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row) {
            QStringList cells;
            bool blank = true;
            for (int c = 0; c < ItemGrid::ColumnCount; ++c) {
                cells << grid.cell(c, row);
                blank = blank && grid.cell(c, row).isEmpty();
            }
            if (!blank)
                receipt.lines << cells;
        }
        receipt.totalValue = grid.columnTotal();
        receipt.total = NumberText::format(receipt.totalValue);
        batch.receipts.append(std::move(receipt));
    }
    return batch;
}

ReceiptBatch ReceiptBatch::fromJournal(const QList<JournalRecord> &records)
{
    ReceiptBatch batch;
    for (const JournalRecord &record : records) {
        BatchReceipt receipt;
        receipt.header = record.header;
        receipt.lines = record.lineCells();
        receipt.total = record.total;
        receipt.totalValue = record.totalValue();
        // Keeps the journal record, which marks the receipt as a reprint; these receipts go
        // through no checks.
        receipt.printedBefore = record;
        batch.receipts.append(std::move(receipt));
    }
    return batch;
}

QDate ReceiptBatch::parseDate(const QString &text)
{
    // The common case first, without the pattern: 2026-12-13.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        // Fast path for ISO dates. If the text has that shape but is no date (2026-02-30), the
        // pattern below is still tried.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date;
    }
    // A four-digit year, then either a month and day of one or two digits after -, /, . or 年 and 月
    // (with an optional 日), or eight digits in a row. An optional time with ASCII or full-width
    // colons may follow, after spaces or a T. "2026年3月5日 9:05" gives 2026, 3, 5.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})\\s*(?:[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?|(\\d{2})(\\d{2}))"
                       "(?:[\\sT]+\\d{1,2}[:：]\\d{2}(?:[:：]\\d{2}(?:\\.\\d+)?)?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    // hasCaptured tells the two branches apart: "20261213" fills captures 4 and 5 with 12 and 13.
    const int month = (m.hasCaptured(2) ? m.captured(2) : m.captured(4)).toInt();
    const int day = (m.hasCaptured(3) ? m.captured(3) : m.captured(5)).toInt();
    return QDate(year, month, day); // invalid for 2026-02-30
}

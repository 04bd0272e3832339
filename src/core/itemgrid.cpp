/*
 * Keeps the receipt's item table as a fixed array of text cells behind a Qt table model and does
 * its arithmetic on that text. Edits arrive through setData or setCell; an amount change in an
 * item row refreshes the footer total once assignFooterSum has switched the footer to carry the
 * sum. applyLineRule is the larger step: it derives the line's amount, refreshes the footer,
 * checks the total and produces the capitals text through capitalsChanged. Every reading of an
 * amount cell goes through readAmount, so the tooltip, the total and checkAmounts agree.
 */
#include "itemgrid.h"

#include "capitals.h"
#include "error.h"
#include "numbertext.h"
#include "receiptfields.h"

#include <cmath>

ItemGrid::ItemGrid(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Any code unit above U+0020 counts as content, so tabs and newlines are blank but a full-width or
// non-breaking space is not.
bool ItemGrid::isBlank(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

QString ItemGrid::cell(int column, int row) const
{
    Q_ASSERT(column >= 0 && column < ColumnCount && row >= 0 && row < RowCount);
    return m_cells[std::size_t(row)][std::size_t(column)];
}

void ItemGrid::setCell(int column, int row, const QString &text)
{
    Q_ASSERT(column >= 0 && column < ColumnCount && row >= 0 && row < RowCount);
    // The text is compared before storing so an unchanged cell emits no dataChanged and does not
    // recompute the footer.
    QString &stored = at(column, row);
    if (stored == text)
        return;
    stored = text;
    emitCellChanged(column, row);
    if (column == AmountColumn && isItemRow(row) && m_footerSum)
        assignFooterSum();
}

void ItemGrid::reset()
{
    beginResetModel();
    for (auto &row : m_cells) {
        for (QString &text : row)
            text.clear();
    }
    m_footerSum = false;
    // The captions are the item fields' names.
    for (int column = 0; column < ColumnCount; ++column)
        at(column, CaptionRow) = ReceiptFields::name(ReceiptFields::Field(ReceiptFields::Item + column));
    // The model reset ends before the footer is written, so the footer's own dataChanged is
    // emitted against the reset model.
    endResetModel();
    assignFooterSum();
}

void ItemGrid::setLines(const QList<QStringList> &lines)
{
    reset();
    // At most eight lines are taken; value(column) gives an empty string for a line shorter than
    // five cells.
    for (qsizetype i = 0; i < lines.size() && FirstItemRow + i <= LastItemRow; ++i) {
        for (int column = 0; column < ColumnCount; ++column)
            setCell(column, FirstItemRow + int(i), lines[i].value(column));
    }
}

void ItemGrid::applyLineRule(int row)
{
    Q_ASSERT(isItemRow(row));
    const QString quantity = cell(QuantityColumn, row);
    const QString price = cell(PriceColumn, row);
    // With either cell blank, the amount typed by hand stays. A quantity or price that is no
    // number throws from lineAmount before setCell, so the amount is not touched.
    if (!isBlank(quantity) && !isBlank(price))
        setCell(AmountColumn, row, lineAmount(quantity, price));
    assignFooterSum();
    const double total = columnTotal();
    // Finite amounts can still add up past a double (two cells of 1e308 each); throwing here
    // leaves the capitals and their signal unchanged.
    if (!std::isfinite(total)) {
        throw RangeError(QStringLiteral("金额列的合计超出可以计算的范围。请检查金额列的内容。"));
    }
    try {
        m_capitals = AmountToCapitals(NumberText::format(total));
    } catch (...) {
        // A total with too many digits has no capitals; the old text would contradict the footer.
        m_capitals.clear();
        Q_EMIT capitalsChanged(m_capitals);
        throw;
    }
    Q_EMIT capitalsChanged(m_capitals);
}

QString ItemGrid::lineAmount(const QString &quantity, const QString &price)
{
    const double q = double(NumberText::parse(quantity));
    const double p = double(NumberText::parse(price));
    // The product is taken in long double and then checked as a double: 1e200 x 1e200 fits the
    // wider type, but double(amount) is infinite, which gives RangeError.
    const long double amount = (long double)p * q;
    // Beyond a double the amount would be stored as "INF", which the total then reads as
    // nothing: the receipt would print an infinite line over a total of 零圆整.
    if (!std::isfinite(q) || !std::isfinite(p) || !std::isfinite(double(amount))) {
        throw RangeError(QStringLiteral("数量 %1 乘以单价 %2 超出可以计算的范围。请检查数量和单价。")
                             .arg(quantity.trimmed(), price.trimmed()));
    }
    // Formatting to 15 digits removes the binary noise: "3" x "0.1" gives "0.3".
    return NumberText::format(amount);
}

std::optional<double> ItemGrid::readAmount(const QString &text)
{
    // Blank is a valid amount of 0, so empty item rows never appear in rowsWithBadAmount.
    if (isBlank(text))
        return 0.0;
    long double value = 0;
    if (!NumberText::tryParse(text, &value))
        return std::nullopt;
    const double amount = double(value);
    // tryParse can return a finite long double that no double holds, such as "1e400"; it becomes
    // infinite here and counts as no amount.
    if (!std::isfinite(amount))
        return std::nullopt;
    return amount;
}

QList<int> ItemGrid::rowsWithBadAmount() const
{
    QList<int> rows;
    for (int row = FirstItemRow; row <= LastItemRow; ++row) {
        if (!hasAmount(row))
            rows << row;
    }
    return rows;
}

void ItemGrid::checkAmounts() const
{
    const QList<int> bad = rowsWithBadAmount();
    if (bad.isEmpty())
        return;
    // Only the first bad row is named. The grid row number is also the item's line number, because
    // item rows start at 1.
    const int row = bad.front();
    throw NumberFormatError(cell(AmountColumn, row),
                            QStringLiteral("第 %1 行的金额“%2”不是数字。请改正这一行的金额后再打印。")
                                .arg(QString::number(row), cell(AmountColumn, row)));
}

QList<int> ItemGrid::unnamedRowsWithAmount() const
{
    QList<int> rows;
    for (int row = FirstItemRow; row <= LastItemRow; ++row) {
        if (isBlank(cell(ItemColumn, row)) && !isBlank(cell(AmountColumn, row)))
            rows << row;
    }
    return rows;
}

int ItemGrid::namedRowCount() const
{
    int count = 0;
    for (int row = FirstItemRow; row <= LastItemRow; ++row) {
        if (!isBlank(cell(ItemColumn, row)))
            ++count;
    }
    return count;
}

double ItemGrid::columnTotal() const
{
    double sum = 0;
    for (int row = FirstItemRow; row <= LastItemRow; ++row) {
        if (const auto value = readAmount(cell(AmountColumn, row)))
            sum += *value;
    }
    return sum;
}

void ItemGrid::assignFooterSum()
{
    // Setting the flag makes later amount edits through setCell keep the footer current.
    m_footerSum = true;
    const QString total = NumberText::format(columnTotal());
    QString &footer = at(AmountColumn, FooterRow);
    if (footer != total) {
        footer = total;
        emitCellChanged(AmountColumn, FooterRow);
    }
}

void ItemGrid::emitCellChanged(int column, int row)
{
    // index takes (row, column), the reverse of the (column, row) order used by cell and setCell.
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

int ItemGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

int ItemGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::ToolTipRole) {
        if (index.column() == AmountColumn && isItemRow(index.row()) && !hasAmount(index.row()))
            return QStringLiteral("金额不是数字，合计不计入这一格；打印前请改正。");
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return cell(index.column(), index.row());
}

bool ItemGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Caption and footer rows refuse edits, so assignFooterSum is the only writer of the footer.
    if (!index.isValid() || role != Qt::EditRole || !isItemRow(index.row()))
        return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags ItemGrid::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!isItemRow(index.row()))
        return Qt::ItemIsEnabled; // caption and footer: shown, never selected or edited
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

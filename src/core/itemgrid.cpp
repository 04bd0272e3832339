#include "itemgrid.h"

#include "capitals.h"
#include "lenientnumber.h"
#include "numbertext.h"

ItemGrid::ItemGrid(QObject *parent)
    : QAbstractTableModel(parent)
{
}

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
    static const char16_t *const captions[ColumnCount] = {u"项目", u"单位", u"数量", u"单价", u"金额"};
    for (int column = 0; column < ColumnCount; ++column)
        at(column, CaptionRow) = QString::fromUtf16(captions[column]);
    endResetModel();
    assignFooterSum();
}

void ItemGrid::applyLineRule(int row)
{
    Q_ASSERT(isItemRow(row));
    const QString quantity = cell(QuantityColumn, row);
    const QString price = cell(PriceColumn, row);
    if (!isBlank(quantity) && !isBlank(price)) {
        const double q = double(NumberText::parse(quantity));
        const double p = double(NumberText::parse(price));
        setCell(AmountColumn, row, NumberText::format((long double)p * q));
    }
    assignFooterSum();
    m_capitals = AmountToCapitals(NumberText::format(columnTotal()));
    Q_EMIT capitalsChanged(m_capitals);
}

double ItemGrid::columnTotal() const
{
    double sum = 0;
    for (int row = FirstItemRow; row <= LastItemRow; ++row) {
        if (const auto value = LenientNumber::read(cell(AmountColumn, row)))
            sum += *value;
    }
    return sum;
}

void ItemGrid::assignFooterSum()
{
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
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.column(), index.row());
}

bool ItemGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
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

// core: the receipt's values and arithmetic without a GUI (numbers, capitals, item lines, data files).
#pragma once

#include "numbertext.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The receipt's item table: 5 columns x 10 rows of text cells (caption row, eight item rows,
// footer row) with its arithmetic: the line rule, the column total kept in the footer and
// the total in capitals. Cells are addressed (column, row) like the grid on screen.
class ItemGrid : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 5;
    static constexpr int RowCount = 10;
    static constexpr int CaptionRow = 0;
    static constexpr int FirstItemRow = 1;
    static constexpr int LastItemRow = 8;
    static constexpr int FooterRow = 9;
    enum Column { ItemColumn = 0, UnitColumn, QuantityColumn, PriceColumn, AmountColumn };

    explicit ItemGrid(QObject *parent = nullptr);

    static bool isItemRow(int row) { return row >= FirstItemRow && row <= LastItemRow; }
    // Blank after trimming: nothing but spaces and control characters.
    static bool isBlank(const QString &text);

    QString cell(int column, int row) const;
    // Stores the text as typed. A changed amount cell of an item row recomputes the footer.
    void setCell(int column, int row, const QString &text);

    // Empties all ten rows, writes the captions and assigns the footer's sum again (footer "0").
    void reset();
    // Resets, then writes each line's five cells (grid column order) into the item rows from the
    // first; lines beyond the last item row are left out.
    void setLines(const QList<QStringList> &lines);

    // The line rule for the row the cursor is leaving: amount = unit price x quantity when both
    // are given, then the footer and the capitals text are refreshed. A quantity or price that is
    // no number throws NumberFormatError and leaves amount, footer and capitals untouched.
    void applyLineRule(int row);
    // The line rule's amount for a quantity and a unit price, both given: their product as
    // NumberText. Throws NumberFormatError for no number, RangeError beyond a double. A caller
    // reading many numbers passes the locale's separator once instead of asking for it each time.
    static QString lineAmount(const QString &quantity, const QString &price,
                              QChar decimalSeparator = NumberText::localeDecimalSeparator());

    // The one reading of an amount cell, shared by the display, the total, the capitals, the store
    // and the print: blank is 0; otherwise the text must be a NumberText number (locale decimal
    // separator, "E" or "e" exponent, no thousands separators) that a double holds. Anything else
    // is no amount and gives nothing.
    static std::optional<double> readAmount(const QString &text,
                                            QChar decimalSeparator = NumberText::localeDecimalSeparator());
    bool hasAmount(int row) const { return readAmount(cell(AmountColumn, row)).has_value(); }
    // Item rows whose amount cell is no amount, top to bottom.
    QList<int> rowsWithBadAmount() const;
    // Throws NumberFormatError naming the first item row whose amount is no amount.
    void checkAmounts() const;
    // Item rows with a blank item name but an amount: the store skips them, the total holds them.
    QList<int> unnamedRowsWithAmount() const;
    // Item rows with an item name, which the store writes and the receipt prints.
    int namedRowCount() const;

    // Sum of the amount column over the item rows; cells that are no amount add nothing.
    double columnTotal() const;
    // The capitals text the last line rule produced (empty after construction).
    QString capitals() const { return m_capitals; }

    // QAbstractTableModel: Qt::EditRole and Qt::DisplayRole both give the stored text; how a
    // number is shown is the view's business.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The line rule's output for the capitals field.
    void capitalsChanged(const QString &capitals);

private:
    QString &at(int column, int row) { return m_cells[std::size_t(row)][std::size_t(column)]; }
    void assignFooterSum();
    void emitCellChanged(int column, int row);

    std::array<std::array<QString, ColumnCount>, RowCount> m_cells;
    bool m_footerSum = false; // the footer of the amount column carries the sum calculation
    QString m_capitals;
};

// ui/itemgrid: the grid of item lines in the main window.
#pragma once

#include <QWidget>

#include <memory>

class ItemGrid;
class QLineEdit;

// The item grid on the main window: shows the ItemGrid with its caption row fixed at the top and
// its footer row fixed at the bottom, edits item cells in place and runs the line rule whenever the
// cursor moves to another item cell.
class ItemGridView : public QWidget
{
    Q_OBJECT

public:
    explicit ItemGridView(ItemGrid *grid, QWidget *parent = nullptr);
    ~ItemGridView() override;

    ItemGrid *grid() const;

    // Current cell as (column, row); starts at (0, 1).
    int currentColumn() const;
    int currentRow() const;
    // Places the current cell on an item cell without running the line rule (a programmatic
    // placement, not an operator's move).
    void setCurrentCell(int column, int row);
    bool isEditing() const;

    // The text a cell shows: numbers in the cell's float format, other text as typed.
    QString displayText(int column, int row) const;
    // An item row's amount cell holding text that is no amount (marked on screen).
    bool isBadAmount(int column, int row) const;
    int columnWidth(int column) const;
    int rowHeight(int row) const;

    // Stores an open edit and runs the line rule for the current row, as a cursor move would
    // (used by the print command). Throws NumberFormatError like the line rule.
    void commitEditAndApplyLineRule();
    // Stores and closes an open edit without the line rule (the clear command, which empties
    // the grid next).
    void closeEditor();

    // Fitting: each column to its widest displayed text + 8 + extra pixels (at least 10), the last
    // column stretched to fill; the caption row to its text, never below 22 pixels.
    void fitColumns(int extra);
    void fitCaptionRow();
    // What follows a grid reset: fitColumns(20), then fitCaptionRow().
    void fitAfterReset();

    // The text of a cell in the given column changed while it is edited: the item column's
    // width follows what is typed.
    void cellEdited(int column);

Q_SIGNALS:
    // A cell editor was made: the place to attach what helps typing into it (completion).
    void editorCreated(QLineEdit *editor, int column, int row);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void applyFonts();
    // Full-width digits, signs and full stops of a number cell in their ASCII form.
    void commitNumberCell(int column, int row);
    // A quantity or price cell holding text that is no number.
    bool isNoNumber(int column, int row) const;
    // The display format of a number in the column: two decimals for prices and amounts.
    static QString numberFormat(int column);

    struct Private;
    std::unique_ptr<Private> d;
};

/*
 * Builds the item grid from three table views over one ItemGrid model: a caption strip, the
 * scrolling item rows and a footer strip, stacked in a sunken frame with a one-pixel line above
 * the footer and outer scroll bars driven by the item rows' own bars. Every part gets the same
 * column widths and scrolls sideways together. Only the item rows carry the selection model, whose
 * move check commits number cells and runs the line rule before the current cell moves, showing an
 * error box and refusing the move when that throws. Widths are kept as base widths at a base font
 * size, so a font change scales them, and the last column is stretched to fill the viewport.
 * Around a model reset the widths, item row heights and current cell are saved and put back.
 */
#include "itemgridview.h"

#include "ui/common/errorbox.h"
#include "itemgriddelegate.h"
#include "itemgridselectionmodel.h"
#include "itemgridtable.h"

#include "core/celldisplayformat.h"
#include "core/error.h"
#include "core/asciinumber.h"
#include "core/itemgrid.h"
#include "core/numbertext.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {
// Rows never get shorter than this, however small the font; the caption row keeps the same floor.
constexpr int MinimumRowHeight = 22;
// Space above and below a row's text.
constexpr int RowTextMargins = 6;
// Space left and right of a cell's text.
constexpr int CellTextMargins = 8;
// Floor for any width that fitting or stretching sets, so an empty column never collapses to
// nothing.
constexpr int MinimumFittedWidth = 10;
// What a fit adds while an item name is typed, and after a reset.
constexpr int FitExtra = 20;
// Widths in pixels for the 8-point start font that the constructor sets; the last one is also what
// stretchLastColumn scales when the grid is too narrow to fill.
constexpr std::array<int, ItemGrid::ColumnCount> StartWidths = {63, 63, 63, 63, 401};

// A font given in pixels has no point size (pointSizeF() returns -1), so its pixel size is used
// instead.
qreal fontSize(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : qreal(font.pixelSize());
}
} // namespace

struct ItemGridView::Private
{
    ItemGrid *grid = nullptr;
    ItemGridTable *caption = nullptr;
    ItemGridTable *items = nullptr;
    ItemGridTable *footer = nullptr;
    QWidget *footerLine = nullptr;
    QScrollBar *horizontalBar = nullptr;
    QScrollBar *verticalBar = nullptr;
    ItemGridSelectionModel *selection = nullptr;
    // changeEvent applies fonts only once this is set; the constructor sets it after every widget
    // exists and just before its own setFont.
    bool ready = false;

    // Height of every item row and of the footer row, recomputed by applyFonts from the font's
    // line height.
    int rowHeight = MinimumRowHeight;
    // Set by fitCaptionRow from the caption texts, separate from rowHeight because the caption
    // uses the bold font.
    int captionHeight = MinimumRowHeight;
    // Column widths as fitted or dragged at the font size they were set for; a font change
    // scales them from these, so repeated scaling never drifts.
    std::array<int, ItemGrid::ColumnCount> baseWidths = StartWidths;
    // The font size baseWidths belong to; 8 matches the start font.
    qreal baseFontSize = 8;

    // Kept across a model reset, which forgets the views' sections and current cell.
    std::array<int, ItemGrid::ColumnCount> savedWidths = StartWidths;
    // Only the item rows' entries are put back after a reset; caption and footer heights come from
    // layoutRows.
    std::array<int, ItemGrid::RowCount> savedRowHeights{};
    int savedColumn = 0;
    // These also stand in for the current cell while the selection has no valid current index, as
    // during a reset.
    int savedRow = ItemGrid::FirstItemRow;

    // The order caption, items, footer is the order every loop over the parts uses.
    std::array<ItemGridTable *, 3> tables() const { return {caption, items, footer}; }

    // All three parts get each width, so the caption and footer columns stay lined up with the
    // item rows.
    void setWidth(int column, int width)
    {
        for (ItemGridTable *table : tables())
            table->setColumnWidth(column, width);
    }

    // Read from the item rows, which hold the same widths as the strips after setWidth.
    void recordBaseWidths(qreal size)
    {
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            baseWidths[std::size_t(column)] = items->columnWidth(column);
        baseFontSize = size;
    }

    // The last column fills the inner width (less one pixel) unless the others overflow it;
    // then it keeps the width it was fitted to and the grid scrolls sideways.
    void stretchLastColumn(qreal currentFontSize)
    {
        // Example: a 700-pixel viewport with four 63-pixel columns gives 700 - 252 - 1 = 447; in a
        // 250-pixel viewport the result is negative, so a base width of 401 at 8 points becomes
        // 401 × 10 / 8 = 501 at 10 points.
        const int last = ItemGrid::ColumnCount - 1;
        int others = 0;
        for (int column = 0; column < last; ++column)
            others += items->columnWidth(column);
        int width = items->viewport()->width() - others - 1;
        if (width < MinimumFittedWidth) {
            width = std::max(MinimumFittedWidth,
                             int(std::lround(baseWidths[std::size_t(last)] * currentFontSize
                                             / baseFontSize)));
        }
        // This runs on every resize of the viewport, so the width is only set when it differs.
        if (width != items->columnWidth(last))
            setWidth(last, width);
    }

    // Which rows each part shows, and their heights.
    void layoutRows()
    {
        // Each part has all rows of the model and hides every row but those it shows.
        for (int row = 0; row < ItemGrid::RowCount; ++row) {
            caption->setRowHidden(row, row != ItemGrid::CaptionRow);
            items->setRowHidden(row, !ItemGrid::isItemRow(row));
            footer->setRowHidden(row, row != ItemGrid::FooterRow);
        }
        caption->setRowHeight(ItemGrid::CaptionRow, captionHeight);
        // The strip is exactly one row tall, so it never scrolls and takes no more room in the
        // layout.
        caption->setFixedHeight(captionHeight);
        footer->setRowHeight(ItemGrid::FooterRow, rowHeight);
        footer->setFixedHeight(rowHeight);
        // Item rows take their height from the default section size; rows set one by one keep
        // their own until setItemRowHeights overrides them.
        items->verticalHeader()->setDefaultSectionSize(rowHeight);
    }

    // Overwrites every item row, including rows whose height the operator dragged.
    void setItemRowHeights(int height)
    {
        for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row)
            items->setRowHeight(row, height);
    }

    // The outer scroll bars follow the item rows' own (hidden) ones.
    void syncScrollBars()
    {
        // Each outer bar copies range and steps and shows only when there is something to scroll.
        const QScrollBar *h = items->horizontalScrollBar();
        horizontalBar->setRange(h->minimum(), h->maximum());
        horizontalBar->setPageStep(h->pageStep());
        horizontalBar->setSingleStep(h->singleStep());
        horizontalBar->setVisible(h->maximum() > h->minimum());
        const QScrollBar *v = items->verticalScrollBar();
        verticalBar->setRange(v->minimum(), v->maximum());
        verticalBar->setPageStep(v->pageStep());
        verticalBar->setSingleStep(v->singleStep());
        verticalBar->setVisible(v->maximum() > v->minimum());
    }
};

ItemGridView::ItemGridView(ItemGrid *grid, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("itemGrid"));
    d->grid = grid;

    // The frame draws one border around all parts; the outer layout has no margins, so the frame
    // fills the widget.
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    d->caption = new ItemGridTable(ItemGridTable::Part::Caption, frame);
    d->caption->setObjectName(QStringLiteral("captionStrip"));
    d->items = new ItemGridTable(ItemGridTable::Part::Items, frame);
    d->items->setObjectName(QStringLiteral("itemRows"));
    d->footer = new ItemGridTable(ItemGridTable::Part::Footer, frame);
    d->footer->setObjectName(QStringLiteral("footerStrip"));
    // One pixel tall and filled with the grid line colour set further down, it draws the line
    // between the item rows and the footer.
    d->footerLine = new QWidget(frame);
    d->footerLine->setFixedHeight(1);
    d->footerLine->setAutoFillBackground(true);
    d->horizontalBar = new QScrollBar(Qt::Horizontal, frame);
    d->verticalBar = new QScrollBar(Qt::Vertical, frame);
    // The bars take no focus, so clicking them leaves the focus in the item rows; they stay hidden
    // until syncScrollBars finds a range.
    d->horizontalBar->setFocusPolicy(Qt::NoFocus);
    d->verticalBar->setFocusPolicy(Qt::NoFocus);
    d->horizontalBar->hide();
    d->verticalBar->hide();

    // Caption on top, item rows, a grid line, the footer; the scroll bars span the whole grid.
    auto *layout = new QGridLayout(frame);
    // Margins equal to the frame width keep the parts inside the drawn border.
    layout->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(),
                               frame->frameWidth());
    layout->setSpacing(0);
    layout->addWidget(d->caption, 0, 0);
    layout->addWidget(d->items, 1, 0);
    layout->addWidget(d->footerLine, 2, 0);
    layout->addWidget(d->footer, 3, 0);
    layout->addWidget(d->verticalBar, 0, 1, 4, 1);
    layout->addWidget(d->horizontalBar, 4, 0);

    // Only the item rows' delegate has its key signals connected below; both strips share the
    // other one.
    auto *itemsDelegate = new ItemGridDelegate(this);
    auto *stripDelegate = new ItemGridDelegate(this);
    for (ItemGridTable *table : d->tables()) {
        table->setModel(grid);
        table->setItemDelegate(table == d->items ? itemsDelegate : stripDelegate);
    }
    d->selection = new ItemGridSelectionModel(grid, d->items);
    d->items->setItemSelectionModel(d->selection);
    // Called by the selection model before the current cell moves from one cell to another; true
    // lets the move happen, false keeps the current cell.
    d->selection->setMoveCheck([this](const QModelIndex &from, const QModelIndex &to) {
        try {
            // The cell being left is committed: a number typed in full width (as a Chinese input
            // method gives it) is what it looks like.
            commitNumberCell(from.column(), from.row());
            // The line rule for the row being left; it never refuses the move, it can only fail.
            d->grid->applyLineRule(from.row());
        } catch (const Error &error) {
            // The cell that is no number can always be reached to be corrected; the message
            // comes again only when it is left still wrong.
            if (to.row() == from.row() && isNoNumber(to.column(), to.row()))
                return true;
            // The box takes the focus; the operator goes on where the error was found.
            const QPointer<QWidget> focus = QApplication::focusWidget();
            // The focused widget is held in a QPointer, so it reads as null if that widget is
            // destroyed while the box is open.
            ErrorBox::show(this, error.message());
            if (focus) {
                focus->activateWindow();
                focus->setFocus(Qt::ActiveWindowFocusReason);
            }
            // The current cell stays on the row where the line rule failed.
            return false;
        }
        return true;
    });
    // Enter, the cursor keys and Tab pressed inside an item editor are handled by the item table.
    connect(itemsDelegate, &ItemGridDelegate::enterPressed, d->items, &ItemGridTable::advance);
    connect(itemsDelegate, &ItemGridDelegate::moveKeyPressed, d->items,
            &ItemGridTable::moveFromEditor);
    connect(itemsDelegate, &ItemGridDelegate::leaveRequested, d->items, &ItemGridTable::leave);

    for (ItemGridTable *table : d->tables()) {
        // A grid line dragged in any part sets the width in all three and becomes the new base
        // width at the current font size, so a later font change scales from it.
        connect(table, &ItemGridTable::columnDragged, this, [this](int column, int width) {
            d->setWidth(column, width);
            d->recordBaseWidths(fontSize(font()));
            d->stretchLastColumn(fontSize(font()));
        });
        // Every part scrolls sideways with the others.
        connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, d->horizontalBar,
                &QScrollBar::setValue);
        connect(d->horizontalBar, &QScrollBar::valueChanged, table->horizontalScrollBar(),
                &QScrollBar::setValue);
        // A range change can clamp a part's own position; setting it back to the shared bar's
        // value keeps it aligned with the others.
        connect(table->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this, table] {
            table->horizontalScrollBar()->setValue(d->horizontalBar->value());
        });
    }
    // Only item rows can be dragged to a new height; the strips' heights come from layoutRows.
    connect(d->items, &ItemGridTable::rowDragged, this,
            [this](int row, int height) { d->items->setRowHeight(row, height); });
    connect(d->items->verticalScrollBar(), &QScrollBar::valueChanged, d->verticalBar,
            &QScrollBar::setValue);
    connect(d->verticalBar, &QScrollBar::valueChanged, d->items->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(d->items->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        d->syncScrollBars();
        // Column widths settle after a delay; the cell being worked on stays in sight.
        if (d->items->currentIndex().isValid())
            d->items->scrollTo(d->items->currentIndex());
    });
    connect(d->items->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { d->syncScrollBars(); });
    // Resizes of the item rows' viewport reach eventFilter, which stretches the last column again.
    d->items->viewport()->installEventFilter(this);

    // A reset of the model forgets hidden rows, sizes and the current cell; they stay.
    connect(grid, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Read just before the reset, while the item rows still hold the sizes and the selection
        // still has its current index.
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            d->savedWidths[std::size_t(column)] = d->items->columnWidth(column);
        for (int row = 0; row < ItemGrid::RowCount; ++row)
            d->savedRowHeights[std::size_t(row)] = d->items->rowHeight(row);
        d->savedColumn = currentColumn();
        d->savedRow = currentRow();
    });
    // layoutRows must come first, since the reset forgot which rows each part hides.
    connect(grid, &QAbstractItemModel::modelReset, this, [this] {
        d->layoutRows();
        for (int column = 0; column < ItemGrid::ColumnCount; ++column)
            d->setWidth(column, d->savedWidths[std::size_t(column)]);
        for (int row = ItemGrid::FirstItemRow; row <= ItemGrid::LastItemRow; ++row)
            d->items->setRowHeight(row, d->savedRowHeights[std::size_t(row)]);
        setCurrentCell(d->savedColumn, d->savedRow);
    });

    // Focus given to the grid widget goes on to the item rows.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(d->items);

    // The grid line colour comes from the style's hint for tables, so the footer line matches the
    // lines the tables draw.
    QStyleOptionViewItem option;
    option.initFrom(d->items);
    QPalette linePalette = d->footerLine->palette();
    linePalette.setColor(QPalette::Window,
                         QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor,
                                                                   &option, d->items))));
    d->footerLine->setPalette(linePalette);

    d->ready = true;
    // The font change this causes runs applyFonts at once; with base size 8 and an 8-point font
    // the factor is 1.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    d->layoutRows();
    for (int column = 0; column < ItemGrid::ColumnCount; ++column)
        d->setWidth(column, StartWidths[std::size_t(column)]);
    d->recordBaseWidths(fontSize(font()));
    // Runs again after layoutRows, so the caption fit and the row heights work on rows that are
    // now laid out.
    applyFonts();
    setCurrentCell(0, ItemGrid::FirstItemRow);
}

ItemGridView::~ItemGridView() = default;

ItemGrid *ItemGridView::grid() const
{
    return d->grid;
}

int ItemGridView::currentColumn() const
{
    // While the selection has no valid current index, the cell saved before the last reset is
    // reported.
    const QModelIndex current = d->selection->currentIndex();
    return current.isValid() ? current.column() : d->savedColumn;
}

int ItemGridView::currentRow() const
{
    const QModelIndex current = d->selection->currentIndex();
    return current.isValid() ? current.row() : d->savedRow;
}

void ItemGridView::setCurrentCell(int column, int row)
{
    // Out-of-range columns and the caption and footer rows are ignored; only item cells can be
    // current.
    if (column < 0 || column >= ItemGrid::ColumnCount || !ItemGrid::isItemRow(row))
        return;
    // An open edit is ended before its cell stops being current.
    d->items->closeOpenEditor();
    const QModelIndex index = d->grid->index(row, column);
    d->selection->place(index);
    d->items->scrollTo(index);
}

bool ItemGridView::isEditing() const
{
    return d->items->isEditing();
}

// Text that does not parse as a number is shown as typed; a number goes through the column's
// format, so a price or amount uses %.2f and the other columns the general format.
QString ItemGridView::displayText(int column, int row) const
{
    const QString text = d->grid->cell(column, row);
    long double value = 0;
    if (!NumberText::tryParse(text, &value))
        return text;
    return CellDisplayFormat::apply(text, numberFormat(column));
}

bool ItemGridView::isBadAmount(int column, int row) const
{
    return column == ItemGrid::AmountColumn && ItemGrid::isItemRow(row) && !d->grid->hasAmount(row);
}

int ItemGridView::columnWidth(int column) const
{
    return d->items->columnWidth(column);
}

// The caption and footer rows are hidden in the item rows, so their height is read from the strip
// that shows them.
int ItemGridView::rowHeight(int row) const
{
    if (row == ItemGrid::CaptionRow)
        return d->caption->rowHeight(row);
    if (row == ItemGrid::FooterRow)
        return d->footer->rowHeight(row);
    return d->items->rowHeight(row);
}

// The cell is committed before the line rule so full-width input is already ASCII when the rule
// parses it; errors from applyLineRule go to the caller.
void ItemGridView::commitEditAndApplyLineRule()
{
    d->items->closeOpenEditor();
    const int row = currentRow();
    if (!ItemGrid::isItemRow(row))
        return;
    commitNumberCell(currentColumn(), row);
    d->grid->applyLineRule(row);
}

void ItemGridView::commitNumberCell(int column, int row)
{
    // Only the quantity, price and amount cells of item rows are converted; other cells are left
    // as typed.
    if (!ItemGrid::isItemRow(row)
        || (column != ItemGrid::QuantityColumn && column != ItemGrid::PriceColumn
            && column != ItemGrid::AmountColumn))
        return;
    const QString typed = d->grid->cell(column, row);
    const QString ascii = AsciiNumber::fromInput(typed);
    // The model is written only when the conversion changed something.
    if (ascii != typed)
        d->grid->setCell(column, row, ascii);
}

// A blank cell counts as a number here, and the amount column is left to isBadAmount.
bool ItemGridView::isNoNumber(int column, int row) const
{
    if (!ItemGrid::isItemRow(row)
        || (column != ItemGrid::QuantityColumn && column != ItemGrid::PriceColumn))
        return false;
    const QString text = d->grid->cell(column, row);
    long double value = 0;
    return !ItemGrid::isBlank(text) && !NumberText::tryParse(text, &value);
}

void ItemGridView::closeEditor()
{
    d->items->closeOpenEditor();
}

void ItemGridView::fitColumns(int extra)
{
    // The caption row is measured in the bold caption font, every other row in the grid's font,
    // over all rows of the model.
    const QFontMetrics normal(font());
    const QFontMetrics bold(d->caption->font());
    for (int column = 0; column < ItemGrid::ColumnCount; ++column) {
        int widest = 0;
        for (int row = 0; row < ItemGrid::RowCount; ++row) {
            const QFontMetrics &metrics = row == ItemGrid::CaptionRow ? bold : normal;
            widest = std::max(widest, metrics.horizontalAdvance(displayText(column, row)));
        }
        // Example: widest text 120 pixels with extra 20 gives 120 + 8 + 20 = 148; an empty column
        // with extra 0 gives 8, raised to 10.
        d->setWidth(column, std::max(MinimumFittedWidth, widest + CellTextMargins + extra));
    }
    // The fitted widths become the base, so later font scaling starts from them.
    d->recordBaseWidths(fontSize(font()));
    d->stretchLastColumn(fontSize(font()));
}

void ItemGridView::fitCaptionRow()
{
    const QFontMetrics bold(d->caption->font());
    int tallest = 0;
    for (int column = 0; column < ItemGrid::ColumnCount; ++column) {
        const QString text = displayText(column, ItemGrid::CaptionRow);
        // Empty captions are skipped, so an all-empty caption row falls back to the 22-pixel
        // minimum.
        if (!text.isEmpty())
            tallest = std::max(tallest, bold.boundingRect(text).height());
    }
    // Example: a text 15 pixels tall gives 15 + 6 = 21, raised to 22.
    d->captionHeight = std::max(MinimumRowHeight, tallest + RowTextMargins);
    d->layoutRows();
}

void ItemGridView::fitAfterReset()
{
    fitColumns(FitExtra);
    fitCaptionRow();
}

QString ItemGridView::numberFormat(int column)
{
    if (column == ItemGrid::PriceColumn || column == ItemGrid::AmountColumn)
        return QStringLiteral("%.2f");
    return CellDisplayFormat::generalFormat();
}

// Only typing in the item column refits, and then all columns are refitted.
void ItemGridView::cellEdited(int column)
{
    if (column == ItemGrid::ItemColumn)
        fitColumns(FitExtra);
}

void ItemGridView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Font changes before the private data is ready are ignored.
    if (event->type() == QEvent::FontChange && d && d->ready)
        applyFonts();
}

bool ItemGridView::eventFilter(QObject *object, QEvent *event)
{
    // The event is only watched; it is always passed on.
    if (d && object == d->items->viewport() && event->type() == QEvent::Resize)
        d->stretchLastColumn(fontSize(font()));
    return QWidget::eventFilter(object, event);
}

void ItemGridView::applyFonts()
{
    // Cells in the grid's font, the caption row in its bold form; rows grow with the font so
    // that a scaled-up window never clips its text.
    QFont bold = font();
    bold.setBold(true);
    d->caption->setFont(bold);
    // Example: a font 13 pixels high gives 13 + 6 = 19, raised to 22; one 20 pixels high gives 26.
    d->rowHeight = std::max(MinimumRowHeight, QFontMetrics(font()).height() + RowTextMargins);
    d->setItemRowHeights(d->rowHeight);
    fitCaptionRow();

    // Example: base size 8, now 10, gives a factor of 1.25, so a 63-pixel base width becomes 79.
    const qreal factor = fontSize(font()) / d->baseFontSize;
    for (int column = 0; column < ItemGrid::ColumnCount; ++column)
        d->setWidth(column, int(std::lround(d->baseWidths[std::size_t(column)] * factor)));
    // The last column is stretched again after scaling, as the other columns now take a different
    // share of the viewport.
    d->stretchLastColumn(fontSize(font()));
}

#include "ui/preview/outlinepanel.h"

#include "report/pagelimits.h"
#include "report/pagepainter.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int Padding = 6;        // pixels around a thumbnail
constexpr int NumberHeight = 18;  // pixels for the page number under it

} // namespace

// One row per page: its number and tooltip; the picture comes from the delegate.
class OutlinePanel::Model : public QAbstractListModel
{
public:
    explicit Model(OutlinePanel *panel)
        : QAbstractListModel(panel)
        , m_panel(panel)
    {
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : m_panel->count();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole: return QString::number(index.row() + 1);
        case Qt::ToolTipRole: return QStringLiteral("第 %1 页").arg(index.row() + 1);
        default: return {};
        }
    }

private:
    OutlinePanel *m_panel;
};

// Draws a row: the thumbnail, built on demand, with the page number under it. The chosen page is
// marked by its number, not by tinting the sheet. The size never asks for the picture, so laying
// out the list draws nothing.
class OutlinePanel::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(OutlinePanel *panel)
        : QStyledItemDelegate(panel)
        , m_panel(panel)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(ThumbnailWidth + 2 * Padding, ThumbnailHeight + NumberHeight + 2 * Padding);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QImage &image = m_panel->thumbnailOf(index.row());
        const QRect cell = option.rect;
        const QRect box(cell.left() + Padding, cell.top() + Padding, ThumbnailWidth,
                        ThumbnailHeight);
        const QRect picture = QRect(QPoint(), image.size().scaled(box.size(), Qt::KeepAspectRatio)
                                                  .boundedTo(image.size()))
                                  .translated(box.center() - QPoint(image.width() / 2,
                                                                    image.height() / 2));
        painter->drawImage(picture, image);
        const QRect number(cell.left(), box.bottom() + 2, cell.width(), NumberHeight - 2);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        if (selected) {
            const QString text = index.data().toString();
            const int width = option.fontMetrics.horizontalAdvance(text) + 12;
            painter->fillRect(QRect(number.center().x() - width / 2, number.top(), width,
                                    number.height()),
                              option.palette.highlight());
            painter->setPen(option.palette.highlightedText().color());
        } else {
            painter->setPen(option.palette.text().color());
        }
        painter->drawText(number, Qt::AlignCenter, index.data().toString());
    }

private:
    OutlinePanel *m_panel;
};

OutlinePanel::OutlinePanel(QWidget *parent)
    : QListView(parent)
    , m_model(new Model(this))
    , m_thumbnails(CacheBytes / 1024)
{
    setObjectName(QStringLiteral("outlinePanel"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new Delegate(this));
    setModel(m_model);
    setFixedWidth(ThumbnailWidth + 2 * Padding + 36);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && current.isValid())
                    Q_EMIT pageActivated(current.row());
            });
    // A click on the page already selected still jumps back to it.
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT pageActivated(index.row()); });
}

OutlinePanel::~OutlinePanel() = default;

QImage OutlinePanel::thumbnail(const report::PreparedPage &page, const QSize &box)
{
    // The loader and the layout let no other sheet through; a page made elsewhere shows as A4.
    const QSizeF mm = report::PageLimits::sizeFits(page.size) ? page.size : QSizeF(210, 297);
    // The whole sheet within the box: a very long or very wide one becomes a sliver.
    const double scale = std::min(box.width() / mm.width(), box.height() / mm.height());
    const int width = std::clamp(qRound(mm.width() * scale), 1, box.width());
    const int height = std::clamp(qRound(mm.height() * scale), 1, box.height());
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The painter scales from the image's DPI: choose it so the sheet fills the width.
    const int dotsPerMetre = std::max(1, qRound(scale * 1000.0));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Below one dot per inch the painter's scale would round to nothing: a blank sliver.
    if (image.logicalDpiX() > 0 && image.logicalDpiY() > 0)
        report::PagePainter::paintPage(page, painter);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.resetTransform();
    painter.drawRect(0, 0, width - 1, height - 1);
    return image;
}

const QImage &OutlinePanel::thumbnailOf(int index)
{
    if (index < 0 || index >= m_pages.size())
        return m_blank;
    if (const QImage *cached = m_thumbnails.object(index))
        return *cached;
    auto *image = new QImage(thumbnail(m_pages.at(index), QSize(ThumbnailWidth, ThumbnailHeight)));
    ++m_built;
    const qsizetype kilobytes = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
    m_thumbnails.insert(index, image, kilobytes);
    // A cache too small for even this one picture has deleted it again.
    if (const QImage *kept = m_thumbnails.object(index))
        return *kept;
    m_blank = thumbnail(m_pages.at(index), QSize(ThumbnailWidth, ThumbnailHeight));
    return m_blank;
}

void OutlinePanel::setPages(const QList<report::PreparedPage> &pages)
{
    m_syncing = true;
    m_pages = pages;
    m_thumbnails.clear();
    m_built = 0;
    m_model->reset();
    m_syncing = false;
}

void OutlinePanel::setCurrentPage(int index)
{
    m_syncing = true;
    const QModelIndex row = m_model->index(index, 0);
    setCurrentIndex(row);
    if (row.isValid())
        scrollTo(row);
    m_syncing = false;
}

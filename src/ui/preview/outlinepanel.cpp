#include "ui/preview/outlinepanel.h"

#include "report/pagepainter.h"

#include <QPainter>
#include <QSignalBlocker>

OutlinePanel::OutlinePanel(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("outlinePanel"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(ThumbnailWidth, ThumbnailWidth * 3 / 2));
    setSpacing(6);
    setUniformItemSizes(true);
    setFixedWidth(ThumbnailWidth + 48);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            Q_EMIT pageActivated(row);
    });
    // A click on the page already selected still jumps back to it.
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT pageActivated(row(item)); });
}

QImage OutlinePanel::thumbnail(const report::PreparedPage &page, int width)
{
    const QSizeF mm = page.size;
    const int height = qMax(1, qRound(width * mm.height() / mm.width()));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The painter scales from the image's DPI: choose it so the sheet fills the width.
    const int dotsPerMetre = qRound(width / (mm.width() / 1000.0));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    report::PagePainter::paintPage(page, painter);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.resetTransform();
    painter.drawRect(0, 0, width - 1, height - 1);
    return image;
}

void OutlinePanel::setPages(const QList<report::PreparedPage> &pages)
{
    const QSignalBlocker blocker(this);
    clear();
    int tallest = 1;
    for (int i = 0; i < pages.size(); ++i) {
        const QImage image = thumbnail(pages.at(i), ThumbnailWidth);
        tallest = qMax(tallest, image.height());
        // The chosen page is marked by its number, not by tinting the sheet.
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Selected);
        auto *item = new QListWidgetItem(icon, QString::number(i + 1), this);
        item->setTextAlignment(Qt::AlignHCenter);
        item->setToolTip(QStringLiteral("第 %1 页").arg(i + 1));
    }
    setIconSize(QSize(ThumbnailWidth, tallest));
}

void OutlinePanel::setCurrentPage(int index)
{
    const QSignalBlocker blocker(this);
    setCurrentRow(index);
    if (QListWidgetItem *item = this->item(index))
        scrollToItem(item);
}

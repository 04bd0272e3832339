#pragma once

#include "report/preparedreport.h"

#include <QCache>
#include <QImage>
#include <QListView>

// The preview's side panel: a thumbnail of every page, numbered; a click jumps to the page.
// Thumbnails are drawn only when their row comes into view, fit a fixed box however long the
// sheet, and are kept in a cache of bounded size: a report of a hundred thousand pages costs a
// row each, not a picture each.
class OutlinePanel : public QListView
{
    Q_OBJECT

public:
    static constexpr int ThumbnailWidth = 120;                      // pixels
    static constexpr int ThumbnailHeight = ThumbnailWidth * 3 / 2;  // pixels, at most
    static constexpr qsizetype CacheBytes = 32 * 1024 * 1024;       // thumbnails kept drawn

    explicit OutlinePanel(QWidget *parent = nullptr);
    ~OutlinePanel() override;

    void setPages(const QList<report::PreparedPage> &pages);
    void setCurrentPage(int index);
    int count() const { return int(m_pages.size()); }

    // A page drawn small through the page painter, as large as fits into box.
    static QImage thumbnail(const report::PreparedPage &page, const QSize &box);
    // The thumbnail of page index, drawn now unless the cache still has it.
    const QImage &thumbnailOf(int index);
    // How many thumbnails were drawn since the pages were set.
    int thumbnailsBuilt() const { return m_built; }

Q_SIGNALS:
    void pageActivated(int index);

private:
    class Model;
    class Delegate;

    QList<report::PreparedPage> m_pages;
    Model *m_model;
    QCache<int, QImage> m_thumbnails;
    QImage m_blank;
    int m_built = 0;
    bool m_syncing = false;
};

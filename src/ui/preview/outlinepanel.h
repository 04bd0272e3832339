#pragma once

#include "report/preparedreport.h"

#include <QListWidget>

// The preview's side panel: a thumbnail of every page, numbered; a click jumps to the page.
class OutlinePanel : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int ThumbnailWidth = 120; // pixels

    explicit OutlinePanel(QWidget *parent = nullptr);

    void setPages(const QList<report::PreparedPage> &pages);
    void setCurrentPage(int index);

    // A page drawn small through the page painter.
    static QImage thumbnail(const report::PreparedPage &page, int width);

Q_SIGNALS:
    void pageActivated(int index);
};

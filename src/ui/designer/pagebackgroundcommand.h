#pragma once

#include "designdocument.h"

#include "report/pagebackground.h"

#include <QUndoCommand>

namespace designer {

// Sets, replaces or removes a page's scanned paper form; undo restores the old one.
class PageBackgroundCommand : public QUndoCommand
{
public:
    PageBackgroundCommand(DesignDocument *document, int pageIndex,
                          const report::PageBackground &background);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_pageIndex;
    report::PageBackground m_old;
    report::PageBackground m_new;
};

} // namespace designer

/*
 * An undo step for a page's background. The constructor captures the page's current background.
 * Undo and redo hand the old or the new one to DesignDocument::applyPageBackground. The undo text
 * names removal when the new background is empty.
 */
#include "pagebackgroundcommand.h"

namespace designer {

PageBackgroundCommand::PageBackgroundCommand(DesignDocument *document, int pageIndex,
                                             const report::PageBackground &background)
    : QUndoCommand(background.isEmpty() ? QStringLiteral("去掉票据底图")
                                        : QStringLiteral("票据底图"))
    , m_document(document)
    , m_pageIndex(pageIndex)
    , m_old(document->report().page(pageIndex).background)
    , m_new(background)
{
}

void PageBackgroundCommand::undo()
{
    m_document->applyPageBackground(m_pageIndex, m_old);
}

void PageBackgroundCommand::redo()
{
    m_document->applyPageBackground(m_pageIndex, m_new);
}

} // namespace designer

/*
 * An undo step for page setup. PageSetup::of captures the page's current setup at construction.
 * Undo and redo pass the old or the new setup to DesignDocument::applyPageSetup.
 */
#include "pagesetupcommand.h"

#include <QCoreApplication>

namespace designer {

PageSetupCommand::PageSetupCommand(DesignDocument *document, int pageIndex,
                                   const PageSetup &setup)
    : QUndoCommand(QCoreApplication::translate("designer", "页面设置"))
    , m_document(document)
    , m_pageIndex(pageIndex)
    , m_old(PageSetup::of(document->report().page(pageIndex)))
    , m_new(setup)
{
}

void PageSetupCommand::undo()
{
    m_document->applyPageSetup(m_pageIndex, m_old);
}

void PageSetupCommand::redo()
{
    m_document->applyPageSetup(m_pageIndex, m_new);
}

} // namespace designer

#pragma once

#include "designdocument.h"

#include <QUndoCommand>

namespace designer {

// Changes a page's paper, orientation and margins together; undo restores the old ones.
class PageSetupCommand : public QUndoCommand
{
public:
    PageSetupCommand(DesignDocument *document, int pageIndex, const PageSetup &setup);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_pageIndex;
    PageSetup m_old;
    PageSetup m_new;
};

} // namespace designer

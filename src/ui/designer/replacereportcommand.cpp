/*
 * Swaps the whole edited design for another as one undoable command, keeping the old design
 * captured at construction so undo can restore it.
 */
#include "replacereportcommand.h"

#include "designdocument.h"

namespace designer {

ReplaceReportCommand::ReplaceReportCommand(DesignDocument *document, const report::Report &report,
                                           const QString &text)
    : QUndoCommand(text)
    , m_document(document)
    , m_old(document->report())
    , m_new(report)
{
    // The replacement takes the current file name, so saving afterwards still writes to the
    // template being edited.
    m_new.setFileName(m_old.fileName());
}

void ReplaceReportCommand::undo()
{
    m_document->applyReport(m_old);
}

void ReplaceReportCommand::redo()
{
    m_document->applyReport(m_new);
}

} // namespace designer

#pragma once

#include "report/report.h"

#include <QUndoCommand>

namespace designer {

class DesignDocument;

// Puts a whole new design in place of the one being edited (a starting layout from 文件 → 新建);
// undo brings the old design back. The file the designer saves to stays the same.
class ReplaceReportCommand : public QUndoCommand
{
public:
    ReplaceReportCommand(DesignDocument *document, const report::Report &report,
                         const QString &text);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    report::Report m_old;
    report::Report m_new;
};

} // namespace designer

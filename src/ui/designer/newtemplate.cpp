/*
 * Asks which form paper and which kind of paper a new receipt uses, through the injected Asker or,
 * when none is given, a NewTemplateDialog. It then builds the starting receipt template for that
 * paper and layout. A cancelled or unmatched answer gives no choice.
 */
#include "newtemplate.h"

#include "newtemplatedialog.h"

#include "form/formpaper.h"

#include <algorithm>

namespace designer {

std::optional<NewTemplate::Choice> NewTemplate::ask(QWidget *parent, const QSizeF &currentSheet,
                                                    const Asker &asker)
{
    const QList<report::FormPaper> papers = report::FormPaper::all();
    QStringList names;
    for (const report::FormPaper &paper : papers)
        names.append(paper.name);
    // A negative index from indexOfSize is clamped to 0, so the first paper is preselected
    // instead.
    const int current = std::max(0, report::FormPaper::indexOfSize(currentSheet));
    // This program prints receipts onto pre-printed forms; plain paper is the exception.
    const report::StartingLayout suggested = report::StartingLayout::PrePrinted;
    Request request;
    if (asker) {
        request = asker(parent, names, current, suggested);
    } else {
        NewTemplateDialog dialog(names, current, suggested, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        request = {dialog.paperName(), dialog.layout()};
    }
    // The answer is matched back by name, so an empty name (cancelled) or any name not in the list
    // gives no choice.
    const int index = names.indexOf(request.paperName);
    if (index < 0)
        return std::nullopt;
    return Choice{papers[index].name, request.layout,
                  report::startingReceiptTemplate(papers[index], request.layout)};
}

} // namespace designer

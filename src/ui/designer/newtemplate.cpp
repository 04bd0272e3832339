#include "newtemplate.h"

#include "report/formpaper.h"
#include "report/startingtemplate.h"

#include <QInputDialog>

#include <algorithm>

namespace designer {

std::optional<NewTemplate::Choice> NewTemplate::ask(QWidget *parent, const QSizeF &currentSheet,
                                                    const PaperAsker &asker)
{
    const QList<report::FormPaper> papers = report::FormPaper::all();
    QStringList names;
    for (const report::FormPaper &paper : papers)
        names.append(paper.name);
    const int current = std::max(0, report::FormPaper::indexOfSize(currentSheet));
    QString chosen;
    if (asker) {
        chosen = asker(parent, names, current);
    } else {
        bool ok = false;
        chosen = QInputDialog::getItem(
            parent, QStringLiteral("新建"),
            QStringLiteral("票据纸的尺寸（起始布局按它排好票据字段，"
                           "之后可以在页面设置里改为自定义尺寸）："),
            names, current, false, &ok);
        if (!ok)
            return std::nullopt;
    }
    const int index = names.indexOf(chosen);
    if (index < 0)
        return std::nullopt;
    return Choice{papers[index].name, report::startingReceiptTemplate(papers[index])};
}

} // namespace designer

#pragma once

#include "form/startingtemplate.h"
#include "report/report.h"

#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace designer {

// The choice behind 文件 → 新建: which common form paper, whether the receipt prints onto a
// pre-printed form (fields only) or onto plain paper (with captions), and the starting layout.
class NewTemplate
{
public:
    struct Request
    {
        QString paperName; // empty: the operator cancelled
        report::StartingLayout layout = report::StartingLayout::PrePrinted;
    };
    // Asks for one of names (current preselected) and the kind of paper (suggested preselected).
    using Asker = std::function<Request(QWidget *parent, const QStringList &names, int current,
                                        report::StartingLayout suggested)>;

    struct Choice
    {
        QString paperName;
        report::StartingLayout layout;
        report::Report report;
    };

    // asker null: NewTemplateDialog. currentSheet preselects the paper of that size.
    static std::optional<Choice> ask(QWidget *parent, const QSizeF &currentSheet,
                                     const Asker &asker);
};

} // namespace designer

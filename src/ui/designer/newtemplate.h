#pragma once

#include "report/report.h"

#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace designer {

// The choice behind 文件 → 新建: which common form paper, and the starting layout for it.
class NewTemplate
{
public:
    // Asks for one of names (current preselected); an empty text when the operator cancels.
    using PaperAsker =
        std::function<QString(QWidget *parent, const QStringList &names, int current)>;

    struct Choice
    {
        QString paperName;
        report::Report report;
    };

    // asker null: a list dialog. currentSheet preselects the paper of that size.
    static std::optional<Choice> ask(QWidget *parent, const QSizeF &currentSheet,
                                     const PaperAsker &asker);
};

} // namespace designer

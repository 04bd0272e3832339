/*
 * Picks the printer for a job from the installed printers: a named printer must be installed
 * exactly, otherwise the catalog's choice for the template's print option is used.
 */
#include "printtarget.h"

#include "core/error.h"
#include "print/printercatalog.h"

#include <QStringList>

QString printTarget(const PrinterCatalog &catalog, const QString &named, const QString &printOptionName)
{
    const QStringList printers = catalog.printerNames();
    if (!named.isEmpty()) {
        // With no printers installed at all, the Error says so instead of listing an empty set.
        if (printers.isEmpty())
            throw Error(QStringLiteral("没有名为“%1”的打印机：在你的系统没有安装打印机").arg(named));
        if (!printers.contains(named))
            throw Error(QStringLiteral("没有名为“%1”的打印机；已安装的打印机：%2")
                            .arg(named, printers.join(QStringLiteral("、"))));
        return named;
    }
    const PrinterCatalog::Choice choice = catalog.choose(printOptionName);
    // An empty choice carries the catalog's reason in problem, which opens the message.
    if (choice.printer.isEmpty())
        throw Error(QStringLiteral("%1；没有打印。请用 --printer 指定打印机。").arg(choice.problem));
    return choice.printer;
}

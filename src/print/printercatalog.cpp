/*
 * Reads the installed and default printers from QPrinterInfo and maps a template's print option to
 * a printer. choose() returns the named or default printer, or a message saying why there is none.
 * resolve() starts from that answer and falls back further, but only to preselect a dialog.
 */
#include "print/printercatalog.h"

#include "report/printoptions.h"

#include <QPrinterInfo>

QStringList PrinterCatalog::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString PrinterCatalog::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

PrinterCatalog::Choice PrinterCatalog::choose(const QString &printOptionName) const
{
    const QStringList names = printerNames();
    report::PrintOptions options;
    options.printerName = printOptionName;
    // With no printer installed, only the message changes with the option.
    if (names.isEmpty()) {
        if (options.usesDefaultPrinter())
            return {{}, QStringLiteral("在你的系统没有安装打印机")};
        return {{}, QStringLiteral("模板指定的打印机“%1”没有安装：在你的系统没有安装打印机").arg(printOptionName)};
    }
    if (!options.usesDefaultPrinter()) {
        if (names.contains(printOptionName))
            return {printOptionName, {}};
        return {{}, QStringLiteral("模板指定的打印机“%1”没有安装（已安装的打印机：%2）")
                        .arg(printOptionName, names.join(QStringLiteral("、")))};
    }
    // A default printer that is not among the installed names counts as no default.
    const QString fallback = defaultPrinterName();
    if (!fallback.isEmpty() && names.contains(fallback))
        return {fallback, {}};
    return {{}, QStringLiteral("系统没有设定默认打印机（已安装的打印机：%1）").arg(names.join(QStringLiteral("、")))};
}

QString PrinterCatalog::resolve(const QString &printOptionName) const
{
    const Choice choice = choose(printOptionName);
    if (!choice.printer.isEmpty())
        return choice.printer;
    const QStringList names = printerNames();
    if (names.isEmpty())
        return {};
    const QString fallback = defaultPrinterName();
    // For example, with A and B installed and no listed default, the dialog starts on A.
    return names.contains(fallback) ? fallback : names.first();
}

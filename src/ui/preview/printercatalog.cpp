#include "ui/preview/printercatalog.h"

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

QString PrinterCatalog::resolve(const QString &printOptionName) const
{
    const QStringList names = printerNames();
    if (names.isEmpty())
        return {};
    report::PrintOptions options;
    options.printerName = printOptionName;
    // A template made on another machine may name a printer this one lacks: use the default
    // rather than failing, as "预设" would.
    if (!options.usesDefaultPrinter() && names.contains(printOptionName))
        return printOptionName;
    const QString fallback = defaultPrinterName();
    return names.contains(fallback) ? fallback : names.first();
}

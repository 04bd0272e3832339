#pragma once

#include <QString>
#include <QStringList>

// Which printers the system offers. The preview asks through this so tests can stand in a
// machine with no printer or with a known queue; the default reads the system's printers.
class PrinterCatalog
{
public:
    virtual ~PrinterCatalog() = default;

    virtual QStringList printerNames() const;
    // The current default printer; empty when there is none.
    virtual QString defaultPrinterName() const;

    // The printer a template's print option selects: "预设" (or nothing) and unknown names give
    // the default printer, falling back to the first one installed; empty when none is installed.
    QString resolve(const QString &printOptionName) const;
};

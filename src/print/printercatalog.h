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

    // The printer a template's print option selects, or why none is selected: "预设" (or nothing)
    // is the default printer; a named printer must be installed. Never another printer in their
    // place: a receipt on the wrong printer is a receipt on the wrong paper.
    struct Choice
    {
        QString printer; // empty when the operator must choose
        QString problem; // says why, naming the printer; empty when printer is set
    };
    Choice choose(const QString &printOptionName) const;

    // The printer a print dialog starts on, where the operator sees and confirms it: the choice,
    // else the default, else the first installed; empty when none is installed.
    QString resolve(const QString &printOptionName) const;
};

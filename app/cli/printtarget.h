// The printer a command sends a job to, settled before anything is printed or journaled.
#pragma once

#include <QString>

class PrinterCatalog;

// The printer named by --printer, else the one the template's print option selects. Nobody is
// there to confirm a printer put in the place of the one meant, so anything else is refused with
// an Error that names the printer asked for and the ones installed.
QString printTarget(const PrinterCatalog &catalog, const QString &named, const QString &printOptionName);

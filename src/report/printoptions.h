#pragma once

#include <QString>

namespace report {

// Print options a template carries. "预设" names the default entry, which selects the current
// printer.
struct PrintOptions
{
    QString printerName = QStringLiteral("预设");
    int copies = 1;

    bool usesDefaultPrinter() const
    {
        return printerName.isEmpty() || printerName == QStringLiteral("预设");
    }

    friend bool operator==(const PrintOptions &, const PrintOptions &) = default;
};

} // namespace report

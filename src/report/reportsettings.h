#pragma once

#include <QFlags>

namespace report {

// The program's own settings of the report component. They are not part of any template, so a
// template load never changes them.
struct ReportSettings
{
    enum PreviewButton {
        Print = 0x1, Open = 0x2, Save = 0x4, Export = 0x8, Zoom = 0x10, Find = 0x20,
        Outline = 0x40, PageSetup = 0x80, Tools = 0x100, Edit = 0x200, Navigation = 0x400,
        AllButtons = 0x7ff
    };
    Q_DECLARE_FLAGS(PreviewButtons, PreviewButton)

    bool previewModal = true;
    bool previewMaximized = true;
    int previewZoomPercent = 100;
    PreviewButtons previewButtons = AllButtons;
    // Only matters when prepared pages are cached in a file; kept for that engine setting.
    qint64 memoryLimit = 10000000;

    friend bool operator==(const ReportSettings &, const ReportSettings &) = default;
};

} // namespace report

Q_DECLARE_OPERATORS_FOR_FLAGS(report::ReportSettings::PreviewButtons)

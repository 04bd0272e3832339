#pragma once

#include <QIcon>

// The preview toolbar's icons, drawn by us at any size with a painter (a few strokes each).
namespace PreviewIcons {

enum class Kind {
    Print, Open, Save, Export, ZoomIn, ZoomOut, ZoomActual, PageWidth, WholePage, Find,
    Outline, PageSetup, First, Previous, Next, Last, Close
};

QIcon icon(Kind kind);

} // namespace PreviewIcons

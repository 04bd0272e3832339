#pragma once

#include <QIcon>

// The program's own artwork (SVG in the resources), rendered crisp at each size a toolbar, title
// bar or task bar asks for.
namespace Icons {

QIcon design();       // two overlapping document pages
QIcon print();        // a desktop printer with paper
QIcon clear();        // a recycle bin with circular arrows
QIcon phone();        // a mobile phone
QIcon windowIcon();   // a printer with a sheet of paper
QIcon programIcon();  // a grey printer with a sheet and a green light

// The SVG resource at ":/icons/<name>.svg" as an icon drawn at each size asked for (16 to 96 px
// offered), each size rendered once and kept; a null icon when the resource is missing.
QIcon fromSvg(const QString &name);

} // namespace Icons

#pragma once

#include <QColor>
#include <QString>

class QFont;

namespace report {

// A template font: family as the template names it, size in points, style and colour. The painter
// turns it into a QFont with CJK fallbacks so Chinese text never shows as empty boxes.
struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = QColor(Qt::black);

    // The font at its nominal size with the template family first and CJK families after it.
    QFont toQFont() const;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

} // namespace report

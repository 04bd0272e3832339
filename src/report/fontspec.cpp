#include "report/fontspec.h"

#include <QFont>

namespace report {

QFont FontSpec::toQFont() const
{
    QFont font;
    // Template families such as Arial have no Chinese glyphs (and may not be installed): list
    // CJK families after them so every character finds a font.
    font.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
    font.setPointSizeF(pointSize > 0 ? pointSize : 10.0);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

} // namespace report

/*
 * Maps a report's enum values, colors, frame sides and numbers to the words of the template file,
 * and maps those words back. Each enum has one constexpr table of value/word pairs. textOf
 * searches a table when writing and valueOf searches the same table when reading, so both
 * directions stay in step. Parse functions return std::nullopt for any word they do not know and
 * leave the reporting to the caller. Text functions return an empty string for a value that is
 * missing from its table.
 */
#include "report/templatevocabulary.h"

#include <QLocale>

#include <array>
#include <utility>

namespace report::vocabulary {

namespace {

// Searches the table in order and returns the word of the first matching pair. A value absent from
// the table gives an empty QString.
template<typename T, std::size_t N>
QString textOf(const std::array<std::pair<T, const char16_t *>, N> &table, T value)
{
    for (const auto &[key, text] : table) {
        if (key == value)
            return QString::fromUtf16(text);
    }
    return QString();
}

// Reverse lookup with exact, case-sensitive matching, so "Left" or " left" give std::nullopt.
template<typename T, std::size_t N>
std::optional<T> valueOf(const std::array<std::pair<T, const char16_t *>, N> &table,
                         QStringView text)
{
    for (const auto &[key, word] : table) {
        if (text == QStringView(word))
            return key;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<HAlign, const char16_t *>, 4> hAligns{{
    {HAlign::Left, u"left"}, {HAlign::Center, u"center"}, {HAlign::Right, u"right"},
    {HAlign::Justify, u"justify"}}};
constexpr std::array<std::pair<VAlign, const char16_t *>, 3> vAligns{{
    {VAlign::Top, u"top"}, {VAlign::Center, u"center"}, {VAlign::Bottom, u"bottom"}}};
constexpr std::array<std::pair<BandType, const char16_t *>, 6> bandTypes{{
    {BandType::ReportTitle, u"reporttitle"}, {BandType::PageHeader, u"pageheader"},
    {BandType::DataHeader, u"dataheader"}, {BandType::MasterData, u"masterdata"},
    {BandType::ReportSummary, u"reportsummary"}, {BandType::PageFooter, u"pagefooter"}}};
constexpr std::array<std::pair<Page::Orientation, const char16_t *>, 2> orientations{{
    {Page::Orientation::Portrait, u"portrait"}, {Page::Orientation::Landscape, u"landscape"}}};
constexpr std::array<std::pair<ObjectType, const char16_t *>, 5> objectElements{{
    {ObjectType::Text, u"text"}, {ObjectType::Line, u"line"}, {ObjectType::Rectangle, u"rect"},
    {ObjectType::Picture, u"picture"}, {ObjectType::Barcode, u"barcode"}}};
// This order fixes the word order of sidesText: Left plus Bottom is always written "left bottom",
// whatever order the flags were set in.
constexpr std::array<std::pair<Frame::Side, const char16_t *>, 4> sideWords{{
    {Frame::Left, u"left"}, {Frame::Top, u"top"}, {Frame::Right, u"right"},
    {Frame::Bottom, u"bottom"}}};

} // namespace

QString numberText(double value)
{
    // Negative zero compares equal to 0, so it is caught here and written as "0".
    if (value == 0) // no "-0"
        return QStringLiteral("0");
    // The shortest text that reads back as the same double: round trips stay byte-identical.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString colorText(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("none");
    // Opaque colors drop the alpha byte. For example, red at alpha 255 is written "#ff0000" and
    // red at alpha 128 is written "#80ff0000".
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

QString sidesText(Frame::Sides sides)
{
    QStringList words;
    for (const auto &[side, word] : sideWords) {
        if (sides.testFlag(side))
            words.append(QString::fromUtf16(word));
    }
    // With no flags set the list stays empty and the result is an empty string.
    return words.join(u' ');
}

QString hAlignText(HAlign align) { return textOf(hAligns, align); }
QString vAlignText(VAlign align) { return textOf(vAligns, align); }
QString bandTypeText(BandType type) { return textOf(bandTypes, type); }
QString orientationText(Page::Orientation orientation) { return textOf(orientations, orientation); }
QString objectElementName(ObjectType type) { return textOf(objectElements, type); }

std::optional<bool> parseBool(QStringView text)
{
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

std::optional<QColor> parseColor(QStringView text)
{
    // "none" reads back as an invalid QColor, which is what colorText writes as "none".
    if (text == u"none")
        return QColor();
    // Only the two hex lengths that colorText produces are accepted. Short forms such as "#fff"
    // and color names are refused before QColor sees them.
    if (!text.startsWith(u'#') || (text.size() != 7 && text.size() != 9))
        return std::nullopt;
    const QColor color = QColor::fromString(text);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<Frame::Sides> parseSides(QStringView text)
{
    Frame::Sides sides;
    // Words may be separated by several blanks. An empty or all-blank text gives no flags,
    // matching what sidesText writes for none. A repeated word ORs in harmlessly, and a single
    // unknown word refuses the whole text.
    for (QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        const std::optional<Frame::Side> side = valueOf(sideWords, word);
        if (!side)
            return std::nullopt;
        sides |= *side;
    }
    return sides;
}

std::optional<HAlign> parseHAlign(QStringView text) { return valueOf(hAligns, text); }
std::optional<VAlign> parseVAlign(QStringView text) { return valueOf(vAligns, text); }
std::optional<BandType> parseBandType(QStringView text) { return valueOf(bandTypes, text); }
std::optional<Page::Orientation> parseOrientation(QStringView text)
{
    return valueOf(orientations, text);
}
std::optional<ObjectType> parseObjectElementName(QStringView text)
{
    return valueOf(objectElements, text);
}

} // namespace report::vocabulary

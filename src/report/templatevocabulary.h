#pragma once

#include "report/band.h"
#include "report/page.h"

#include <optional>

// The words of the template file shared by its reader and writer, so both spell them alike.
namespace report::vocabulary {

QString numberText(double value);
QString boolText(bool value);
QString colorText(const QColor &color); // "#rrggbb", "#aarrggbb" when translucent, "none"
QString sidesText(Frame::Sides sides);  // "left top right bottom" subset, "" for none
QString hAlignText(HAlign align);
QString vAlignText(VAlign align);
QString bandTypeText(BandType type);
QString orientationText(Page::Orientation orientation);
QString objectElementName(ObjectType type);

std::optional<bool> parseBool(QStringView text);
std::optional<QColor> parseColor(QStringView text);
std::optional<Frame::Sides> parseSides(QStringView text);
std::optional<HAlign> parseHAlign(QStringView text);
std::optional<VAlign> parseVAlign(QStringView text);
std::optional<BandType> parseBandType(QStringView text);
std::optional<Page::Orientation> parseOrientation(QStringView text);
std::optional<ObjectType> parseObjectElementName(QStringView text);

} // namespace report::vocabulary

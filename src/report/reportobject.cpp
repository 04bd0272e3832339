/*
 * Creates text objects and gives enum-keyed access to an object's fields through QVariant.
 * property() and setProperty() form a pair: for the same ObjectProperty, a value read by one can
 * be written back by the other, which restores that field. Style members such as font, alignment,
 * frame, fill and shrink-to-fit are reached through the nested style rather than as fields of
 * their own.
 */
#include "report/reportobject.h"

namespace report {

// Only type, name, geometry and text are set; every other field keeps its default, for example
// keepAspectRatio true and id 0 until a Report assigns one.
ReportObject ReportObject::makeText(const QString &name, const QRectF &geometry,
                                    const QString &text)
{
    ReportObject object;
    object.type = ObjectType::Text;
    object.name = name;
    object.geometry = geometry;
    object.text = text;
    return object;
}

// Custom types are wrapped with QVariant::fromValue, so setProperty must read them back with
// value<T>() of the same type.
QVariant ReportObject::property(ObjectProperty property) const
{
    switch (property) {
    case ObjectProperty::Name: return name;
    case ObjectProperty::Geometry: return geometry;
    case ObjectProperty::Text: return text;
    case ObjectProperty::Font: return QVariant::fromValue(style.font);
    case ObjectProperty::HAlign: return QVariant::fromValue(style.hAlign);
    case ObjectProperty::VAlign: return QVariant::fromValue(style.vAlign);
    case ObjectProperty::WordWrap: return style.wordWrap;
    case ObjectProperty::Frame: return QVariant::fromValue(style.frame);
    case ObjectProperty::Fill: return style.fill;
    case ObjectProperty::Format: return QVariant::fromValue(format);
    case ObjectProperty::ImageData: return imageData;
    case ObjectProperty::KeepAspectRatio: return keepAspectRatio;
    case ObjectProperty::ShrinkToFit: return style.shrinkToFit;
    case ObjectProperty::Barcode: return QVariant::fromValue(barcode);
    }
    // Reached only for a value outside the enum; the caller then gets an invalid QVariant.
    return {};
}

// A value of the wrong type is not rejected: value<T>() and the to...() conversions give a
// default-constructed value, which is then stored. A value outside the enum changes nothing.
void ReportObject::setProperty(ObjectProperty property, const QVariant &value)
{
    switch (property) {
    case ObjectProperty::Name: name = value.toString(); break;
    case ObjectProperty::Geometry: geometry = value.toRectF(); break;
    case ObjectProperty::Text: text = value.toString(); break;
    case ObjectProperty::Font: style.font = value.value<FontSpec>(); break;
    case ObjectProperty::HAlign: style.hAlign = value.value<HAlign>(); break;
    case ObjectProperty::VAlign: style.vAlign = value.value<VAlign>(); break;
    case ObjectProperty::WordWrap: style.wordWrap = value.toBool(); break;
    case ObjectProperty::Frame: style.frame = value.value<Frame>(); break;
    case ObjectProperty::Fill: style.fill = value.value<QColor>(); break;
    case ObjectProperty::Format: format = value.value<DisplayFormat>(); break;
    case ObjectProperty::ImageData: imageData = value.toByteArray(); break;
    case ObjectProperty::KeepAspectRatio: keepAspectRatio = value.toBool(); break;
    case ObjectProperty::ShrinkToFit: style.shrinkToFit = value.toBool(); break;
    case ObjectProperty::Barcode: barcode = value.value<BarcodeOptions>(); break;
    }
}

} // namespace report

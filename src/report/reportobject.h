#pragma once

#include "report/barcodeoptions.h"
#include "report/displayformat.h"
#include "report/textstyle.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVariant>

namespace report {

// What kind of object a ReportObject is.
enum class ObjectType { Text, Line, Rectangle, Picture, Barcode };

// The properties of an object the designer can change one at a time (see ReportObject::property).
enum class ObjectProperty {
    Name, Geometry, Text, Font, HAlign, VAlign, WordWrap, Frame, Fill, Format, ImageData,
    KeepAspectRatio, ShrinkToFit, Barcode
};

// One object on a band: text (literal text mixed with [dataset."field"] expressions), line,
// rectangle, picture or barcode (its content an expression like a text's, in text). Geometry is in millimetres relative to the band's top-left corner; a line
// runs from the rectangle's top-left to its bottom-right corner. The id is unique within the report
// and never changes, so undo commands can find the object again after other edits.
struct ReportObject
{
    int id = 0; // 0: not yet placed in a report (Report assigns one)
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF geometry; // mm
    QString text;
    TextStyle style;
    DisplayFormat format;
    QByteArray imageData; // picture: the encoded image (PNG, JPEG ...) as embedded in the file
    bool keepAspectRatio = true;
    BarcodeOptions barcode; // barcode: symbology and options

    static ReportObject makeText(const QString &name, const QRectF &geometry, const QString &text);

    // Generic access for property-change commands: values are QRectF, QString, FontSpec (as
    // QVariant::fromValue), HAlign, VAlign, bool, Frame, QColor, DisplayFormat, QByteArray,
    // BarcodeOptions.
    QVariant property(ObjectProperty property) const;
    void setProperty(ObjectProperty property, const QVariant &value);

    friend bool operator==(const ReportObject &, const ReportObject &) = default;
};

} // namespace report

Q_DECLARE_METATYPE(report::FontSpec)
Q_DECLARE_METATYPE(report::Frame)
Q_DECLARE_METATYPE(report::DisplayFormat)
Q_DECLARE_METATYPE(report::HAlign)
Q_DECLARE_METATYPE(report::VAlign)

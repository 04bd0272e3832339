#pragma once

#include "report/pagelimits.h"
#include "report/reportobject.h"

#include <QList>
#include <QString>

namespace report {

// A closed range of values; NaN and infinities lie outside every range.
struct ValueRange
{
    double minimum = 0.0;
    double maximum = 0.0;

    bool contains(double value) const;
    // The nearest value inside; a value that is no number at all becomes the one nearest 0.
    double clamp(double value) const;
};

// One value of an object that lies outside its range.
struct LimitBreach
{
    QString objectName; // "#id" for an object without a name
    QString attribute;  // as the template file names it: left, top, width, height, size ...
    double value = 0.0;
    ValueRange range;

    // "对象 Memo1 的属性 width 的值 -3 超出范围 0 至 10000"
    QString describe() const;
};

// The values an object of each kind may take, kept in one place: the template reader refuses
// what lies outside (naming the object), the writer never writes it, and the designer keeps every
// edit inside, so whatever the designer saves reads back and prints. A line runs from its
// rectangle's top-left to its bottom-right corner, so its width and height keep their sign (a
// rising line); the boxes of text, rectangles and pictures never have a negative extent.
class ObjectLimits
{
public:
    static constexpr double MaxPosition = 10000.0; // mm from the band's corner, either way
    static constexpr double MaxExtent = PageLimits::MaxSide; // mm, as the largest sheet

    static ValueRange position();
    static ValueRange extent(ObjectType type);
    static ValueRange fontSize();   // points
    static ValueRange frameWidth(); // mm

    static bool hasSignedExtent(ObjectType type) { return type == ObjectType::Line; }

    static QRectF clampGeometry(ObjectType type, const QRectF &geometry);
    // A property value as an edit of an object of this kind may set it: geometry, font size and
    // frame width brought within their ranges, everything else as it is.
    static QVariant clampProperty(ObjectType type, ObjectProperty property, const QVariant &value);
    static ReportObject clamped(ReportObject object);

    // Every value of the object outside its range, in file order; empty when all are within.
    static QList<LimitBreach> breaches(const ReportObject &object);
};

} // namespace report

/*
 * Checks an object's geometry, font size and frame width against the ranges ObjectLimits declares,
 * and clamps them into those ranges. The static range functions are the single source of the
 * bounds. clampGeometry, clampProperty and clamped force values inside, while breaches reports
 * each value outside as a LimitBreach that describe turns into a message. Only line objects get a
 * range for width and height that also runs below zero.
 */
#include "report/objectlimits.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

QString objectLabel(const ReportObject &object)
{
    // An unnamed object is shown by its id, e.g. id 7 gives "#7".
    return object.name.isEmpty() ? QStringLiteral("#%1").arg(object.id) : object.name;
}

QString numberLabel(double value)
{
    // Ten significant digits in 'g' form, so -3 prints as "-3" and 0.5 as "0.5", without trailing
    // zeros.
    return QString::number(value, 'g', 10);
}

} // namespace

bool ValueRange::contains(double value) const
{
    // isfinite rejects NaN and both infinities whatever the bounds are.
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

double ValueRange::clamp(double value) const
{
    // std::clamp hands a NaN back unchanged because every comparison with it is false, so NaN is
    // first replaced by 0: for fontSize {0.5, 1000} a NaN size becomes 0.5. Infinities clamp to
    // the nearer bound.
    if (std::isnan(value))
        value = 0.0;
    return std::clamp(value, minimum, maximum);
}

QString LimitBreach::describe() const
{
    return QStringLiteral("对象 %1 的属性 %2 的值 %3 超出范围 %4 至 %5")
        .arg(objectName, attribute, numberLabel(value), numberLabel(range.minimum),
             numberLabel(range.maximum));
}

ValueRange ObjectLimits::position()
{
    return {-MaxPosition, MaxPosition};
}

ValueRange ObjectLimits::extent(ObjectType type)
{
    // With MaxExtent at 10000, a line gets {-10000, 10000} and every other type {0, 10000}, so a
    // text width of -3 clamps to 0.
    return {hasSignedExtent(type) ? -MaxExtent : 0.0, MaxExtent};
}

ValueRange ObjectLimits::fontSize()
{
    return {0.5, 1000.0};
}

ValueRange ObjectLimits::frameWidth()
{
    return {0.0, 100.0};
}

QRectF ObjectLimits::clampGeometry(ObjectType type, const QRectF &geometry)
{
    const ValueRange place = position();
    const ValueRange size = extent(type);
    // Position and size are clamped independently, so x = 10000 with width 10000 still passes, and
    // the right edge lies at 20000.
    return QRectF(place.clamp(geometry.x()), place.clamp(geometry.y()),
                  size.clamp(geometry.width()), size.clamp(geometry.height()));
}

QVariant ObjectLimits::clampProperty(ObjectType type, ObjectProperty property,
                                     const QVariant &value)
{
    // Each case rewrites only the one field its range governs and leaves the rest of the value as
    // it came.
    switch (property) {
    case ObjectProperty::Geometry:
        return clampGeometry(type, value.toRectF());
    case ObjectProperty::Font: {
        FontSpec font = value.value<FontSpec>();
        font.pointSize = fontSize().clamp(font.pointSize);
        return QVariant::fromValue(font);
    }
    case ObjectProperty::Frame: {
        Frame frame = value.value<Frame>();
        frame.width = frameWidth().clamp(frame.width);
        return QVariant::fromValue(frame);
    }
    default:
        return value;
    }
}

ReportObject ObjectLimits::clamped(ReportObject object)
{
    object.geometry = clampGeometry(object.type, object.geometry);
    object.style.frame.width = frameWidth().clamp(object.style.frame.width);
    // Font size counts only for text objects, as in breaches.
    if (object.type == ObjectType::Text)
        object.style.font.pointSize = fontSize().clamp(object.style.font.pointSize);
    return object;
}

QList<LimitBreach> ObjectLimits::breaches(const ReportObject &object)
{
    QList<LimitBreach> found;
    // Each failing value appends one breach, so the call order below gives file order: left, top,
    // width, height, size, frame.width.
    const auto check = [&](const char *attribute, double value, const ValueRange &range) {
        if (!range.contains(value))
            found.append({objectLabel(object), QString::fromLatin1(attribute), value, range});
    };
    const QRectF &g = object.geometry;
    check("left", g.x(), position());
    check("top", g.y(), position());
    check("width", g.width(), extent(object.type));
    check("height", g.height(), extent(object.type));
    if (object.type == ObjectType::Text)
        check("size", object.style.font.pointSize, fontSize());
    check("frame.width", object.style.frame.width, frameWidth());
    return found;
}

} // namespace report

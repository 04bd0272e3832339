#include "form/scan/backgroundregistration.h"

#include "core/error.h"

#include <QLineF>
#include <QtMath>

namespace report {

namespace {

// Below this share of the marks' distance a direction's own difference is mostly the click's
// error, and the overall scale is the better estimate.
constexpr double AxisShare = 0.2;

} // namespace

QRectF BackgroundRegistration::placement(const QSize &imagePixels, const QPointF &pixel1,
                                         const QPointF &mm1, const QPointF &pixel2,
                                         const QPointF &mm2)
{
    if (imagePixels.isEmpty())
        throw Error(QStringLiteral("底图是空的，请重新选择扫描的图片。"));
    const double pixelDistance = QLineF(pixel1, pixel2).length();
    const double mmDistance = QLineF(mm1, mm2).length();
    if (pixelDistance < 1.0)
        throw Error(QStringLiteral("两个参考点在图片上是同一个位置，请在图片上点选相距较远的两个标记。"));
    if (mmDistance < 1.0)
        throw Error(QStringLiteral("两个参考点的实际位置相同，请输入两个不同标记在纸上的位置（毫米）。"));
    const double overall = mmDistance / pixelDistance;

    const auto axisScale = [&](double pixelDelta, double mmDelta) {
        if (qAbs(pixelDelta) < AxisShare * pixelDistance || qAbs(mmDelta) < AxisShare * mmDistance)
            return overall;
        const double scale = mmDelta / pixelDelta;
        if (scale <= 0)
            throw Error(QStringLiteral("两个参考点在图片上的顺序与输入的位置相反，请检查是否点反了标记。"));
        return scale;
    };
    const double scaleX = axisScale(pixel2.x() - pixel1.x(), mm2.x() - mm1.x());
    const double scaleY = axisScale(pixel2.y() - pixel1.y(), mm2.y() - mm1.y());
    // The first mark is placed exactly; the second follows from the scales.
    return QRectF(mm1.x() - pixel1.x() * scaleX, mm1.y() - pixel1.y() * scaleY,
                  imagePixels.width() * scaleX, imagePixels.height() * scaleY);
}

QPointF BackgroundRegistration::toPage(const QRectF &placement, const QSize &imagePixels,
                                       const QPointF &pixel)
{
    return {placement.left() + pixel.x() * placement.width() / imagePixels.width(),
            placement.top() + pixel.y() * placement.height() / imagePixels.height()};
}

} // namespace report

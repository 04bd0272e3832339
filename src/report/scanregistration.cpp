/*
 * Finds where a scanned paper form lies on the page and returns a transform from scan pixels to
 * page millimetres. registerScan first tries findSheet, which locates the sheet roughly on a
 * shrunken copy, measures each side to sub-pixel accuracy in the full scan and fits a line to
 * each; fromSheet then turns the four corners into a rotation, a scale and a shift. If no sheet is
 * found, or the sheet's aspect does not match but the file states a resolution, the scale comes
 * from that resolution. The skew then starts from leanOfLines and is corrected by FormRuleFinder.
 * place and pixelToPage convert between such a transform and a PageBackground's placement and
 * rotation; both build it with rotatedScale, so each undoes the other.
 */
#include "report/scanregistration.h"

#include "core/error.h"
#include "report/formrulefinder.h"

#include <QLineF>
#include <QtMath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace report {

namespace {

// The sheet is looked for on a copy this large at most; its edges are then measured in the scan.
constexpr int SearchSize = 1000;
// Paper and background must differ at least this much in grey to tell the sheet's edges.
constexpr double MinContrast = 25.0;
// A sheet found whose sides' ratio differs more than this from the paper's is not the paper.
constexpr double AspectTolerance = 0.03;
// A scan larger than the sheet by more than this (mm) is a whole scanner bed, not a crop.
constexpr double CropSlack = 8.0;

// The Mat borrows the image's bytes without copying, so grey must outlive it; the callers here
// only read from it.
cv::Mat greyMat(const QImage &grey)
{
    // The row stride is passed because QImage scan lines may be padded beyond width bytes.
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                   size_t(grey.bytesPerLine()));
}

// Rotation by degrees (clockwise on a y-down page) of a scan scaled by (sx, sy), then shifted.
QTransform rotatedScale(double degrees, double sx, double sy, const QPointF &shift)
{
    // Qt's matrix applies the scale first and then turns by r. With degrees 90 and sx = sy = 1,
    // the point (1, 0) maps to (0, 1): rightward becomes downward, which is clockwise on a y-down
    // page.
    const double r = qDegreesToRadians(degrees);
    const double c = std::cos(r), s = std::sin(r);
    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy
    return QTransform(c * sx, s * sx, -s * sy, c * sy, shift.x(), shift.y());
}

double angleOf(const QTransform &t)
{
    // For a rotatedScale transform with sx > 0, atan2(s·sx, c·sx) gives back r, so this returns
    // the degrees it was built with.
    return qRadiansToDegrees(std::atan2(t.m12(), t.m11()));
}

// Bilinear grey value at a scan point (corner-based coordinates).
double sample(const QImage &grey, double x, double y)
{
    // Pixel centres sit at +0.5 in corner-based coordinates, so x = 10.5 gives fx = 10, x0 = 10
    // and ax = 0, which is exactly pixel 10.
    const double fx = x - 0.5, fy = y - 0.5;
    // Clamping to width-2 keeps x0+1 inside the row; together with clamping ax to [0, 1], points
    // beyond the border take the edge pixel's value instead of extrapolating. This needs at least
    // two pixels each way, which registerScan's 16-pixel minimum ensures.
    const int x0 = std::clamp(int(std::floor(fx)), 0, grey.width() - 2);
    const int y0 = std::clamp(int(std::floor(fy)), 0, grey.height() - 2);
    const double ax = std::clamp(fx - x0, 0.0, 1.0), ay = std::clamp(fy - y0, 0.0, 1.0);
    const uchar *r0 = grey.constScanLine(y0);
    const uchar *r1 = grey.constScanLine(y0 + 1);
    const double top = r0[x0] * (1 - ax) + r0[x0 + 1] * ax;
    const double bottom = r1[x0] * (1 - ax) + r1[x0 + 1] * ax;
    return top * (1 - ay) + bottom * ay;
}

// A straight line through points: total least squares, points far off dropped, fitted again.
std::optional<QLineF> fitLine(std::vector<QPointF> points)
{
    QPointF centre, direction;
    // Each of the three passes fits to the points kept by the previous pass. A pass that starts
    // with fewer than six points fails the whole fit, so heavy outlier removal can end in nullopt.
    for (int pass = 0; pass < 3; ++pass) {
        if (points.size() < 6)
            return std::nullopt;
        centre = {};
        for (const QPointF &p : points)
            centre += p;
        centre /= double(points.size());
        double sxx = 0, sxy = 0, syy = 0;
        for (const QPointF &p : points) {
            const QPointF d = p - centre;
            sxx += d.x() * d.x();
            sxy += d.x() * d.y();
            syy += d.y() * d.y();
        }
        // The angle of the covariance's principal axis is the direction of greatest spread. For
        // points along y = x, sxx = syy = sxy, so atan2(2a, 0) = π/2 and the angle is π/4.
        const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
        direction = {std::cos(angle), std::sin(angle)};
        std::vector<double> distances;
        for (const QPointF &p : points) {
            const QPointF d = p - centre;
            // The cross product with the unit direction gives each point's perpendicular distance
            // from the fitted line.
            distances.push_back(std::abs(d.x() * direction.y() - d.y() * direction.x()));
        }
        std::vector<double> sorted = distances;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        // Points farther than three times the median distance are dropped. The 0.3 floor keeps a
        // near-perfect set, whose median is 0, from losing points that sit only slightly off the
        // line.
        const double limit = std::max(0.3, 3.0 * sorted[sorted.size() / 2]);
        std::vector<QPointF> kept;
        for (size_t i = 0; i < points.size(); ++i)
            if (distances[i] <= limit)
                kept.push_back(points[i]);
        points.swap(kept);
    }
    // A unit-length segment through the centre; callers use it as an infinite line through
    // QLineF::intersects.
    return QLineF(centre, centre + direction);
}

// The sheet's corners (top-left, top-right, bottom-right, bottom-left; scan points) when the
// whole sheet lies inside the scan on a darker background.
std::optional<std::array<QPointF, 4>> findSheet(const QImage &grey)
{
    const cv::Mat full = greyMat(grey);
    // The copy is at most 1000 pixels on its longer side. A 4000×3000 scan gets a factor of 0.25
    // and becomes 1000×750; smaller scans are never enlarged.
    const double factor = std::min(1.0, double(SearchSize) / std::max(grey.width(), grey.height()));
    cv::Mat small;
    cv::resize(full, small, cv::Size(), factor, factor, cv::INTER_AREA);
    // The actual ratios are used after resize has rounded the size, so that small-image corners
    // map back exactly.
    const double fx = double(small.cols) / full.cols, fy = double(small.rows) / full.rows;

    cv::Mat paper;
    // Otsu chooses the threshold that best splits background from paper; pixels above it become
    // 255 in paper.
    const double level = cv::threshold(small, paper, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // The inverted mask selects the background, so dark and light are the mean grey values on each
    // side of the threshold.
    const double dark = cv::mean(small, ~paper)[0];
    const double light = cv::mean(small, paper)[0];
    if (light - dark < MinContrast)
        return std::nullopt;
    Q_UNUSED(level);
    // Printed rules must not cut the sheet apart.
    cv::morphologyEx(paper, paper, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));
    std::vector<std::vector<cv::Point>> contours;
    // Only outer contours are found, so holes left inside the sheet by printing do not compete
    // with it.
    cv::findContours(paper, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const auto largest = std::max_element(contours.begin(), contours.end(),
                                          [](const auto &a, const auto &b) {
                                              return cv::contourArea(a) < cv::contourArea(b);
                                          });
    if (largest == contours.end())
        return std::nullopt;
    const double area = cv::contourArea(*largest);
    // A region smaller than a tenth of the search image is not taken for the sheet.
    if (area < 0.1 * small.total())
        return std::nullopt;
    const cv::RotatedRect box = cv::minAreaRect(*largest);
    // The region must fill at least 95% of its smallest enclosing rotated rectangle.
    if (area < 0.95 * box.size.area())
        return std::nullopt; // not a rectangle: no clean sheet edges
    cv::Point2f corners[4];
    box.points(corners);
    // A corner within 2 pixels of the search image's border means that side runs along the scan's
    // edge.
    for (const cv::Point2f &c : corners)
        if (c.x < 2 || c.y < 2 || c.x > small.cols - 2 || c.y > small.rows - 2)
            return std::nullopt; // a side touches the scan's border: that edge is not seen

    // Corners in scan points, in order around the sheet.
    std::array<QPointF, 4> rough;
    // The corners are returned to scan pixels before ordering.
    std::vector<QPointF> points;
    for (const cv::Point2f &c : corners)
        points.emplace_back(c.x / fx, c.y / fy);
    const auto pick = [&](auto better) {
        return *std::min_element(points.begin(), points.end(), better);
    };
    // Top-left has the smallest x+y, top-right the smallest y−x, bottom-right the largest x+y and
    // bottom-left the smallest x−y; this gives the order top-left, top-right, bottom-right,
    // bottom-left for a sheet that leans only slightly.
    rough[0] = pick([](QPointF a, QPointF b) { return a.x() + a.y() < b.x() + b.y(); });
    rough[1] = pick([](QPointF a, QPointF b) { return a.y() - a.x() < b.y() - b.x(); });
    rough[2] = pick([](QPointF a, QPointF b) { return a.x() + a.y() > b.x() + b.y(); });
    rough[3] = pick([](QPointF a, QPointF b) { return a.x() - a.y() < b.x() - b.y(); });
    const QPointF middle = (rough[0] + rough[1] + rough[2] + rough[3]) / 4;

    // Each side measured in the scan: many profiles across it, the edge where the grey passes
    // half-way from background to paper.
    const double reach = 5.0 / std::min(fx, fy) + 3.0;
    const double step = 0.25;
    std::array<QLineF, 4> sides;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = rough[i], b = rough[(i + 1) % 4];
        const QLineF side(a, b);
        QPointF normal(side.dy(), -side.dx());
        normal /= side.length();
        // The normal is flipped to point away from the sheet's middle, so positive offsets lie on
        // the background.
        if (QPointF::dotProduct(normal, (a + b) / 2 - middle) < 0)
            normal = -normal;
        std::vector<QPointF> edge;
        const int profiles = 120;
        std::vector<double> values;
        for (int k = 0; k < profiles; ++k) {
            // Profiles span only 10% to 90% of the side, so the neighbouring sides near the
            // corners do not disturb them.
            const double t = 0.1 + 0.8 * k / (profiles - 1);
            const QPointF base = a + (b - a) * t;
            values.clear();
            // Each profile runs from outside (s = reach) inward, so values[0] is background and
            // the last values are paper.
            for (double s = reach; s >= -reach; s -= step) {
                const QPointF p = base + normal * s;
                // A profile that leaves the image is dropped entirely, because its ends would not
                // show both grey levels.
                if (p.x() < 0 || p.y() < 0 || p.x() > grey.width() || p.y() > grey.height()) {
                    values.clear();
                    break;
                }
                values.push_back(sample(grey, p.x(), p.y()));
            }
            if (values.size() < 16)
                continue;
            // The four samples at each end give the background and paper levels; profiles with too
            // little contrast between them are skipped.
            const double outside = (values[0] + values[1] + values[2] + values[3]) / 4;
            const size_t n = values.size();
            const double inside = (values[n - 1] + values[n - 2] + values[n - 3] + values[n - 4]) / 4;
            if (inside - outside < MinContrast)
                continue;
            const double half = (inside + outside) / 2;
            // The edge is the first sample at or above half-way, interpolated linearly from the
            // sample before it. Sample i lies at s = reach − i·step; with reach 23, j = 93 and f =
            // 0.5, s = 23 − 92.5·0.25 = −0.125.
            for (size_t j = 1; j < n; ++j) {
                if (values[j] >= half) {
                    const double f = (half - values[j - 1]) / (values[j] - values[j - 1]);
                    const double s = reach - (j - 1 + f) * step;
                    edge.push_back(base + normal * s);
                    break;
                }
            }
        }
        // A side with too few usable profiles fails the fit, and then the whole sheet is rejected.
        const std::optional<QLineF> line = fitLine(edge);
        if (!line)
            return std::nullopt;
        sides[i] = *line;
    }
    std::array<QPointF, 4> result;
    for (int i = 0; i < 4; ++i) {
        // Corner i lies where side i-1 meets side i.
        QPointF crossing;
        // Side 3 runs from bottom-left back to top-left, so corner 0 is where sides 3 and 0 cross.
        // Only parallel lines give NoIntersection.
        if (sides[(i + 3) % 4].intersects(sides[i], &crossing) == QLineF::NoIntersection)
            return std::nullopt;
        result[i] = crossing;
    }
    return result;
}

// Builds a transform from scan pixels to page millimetres that maps the sheet's four corners onto
// the page rectangle as nearly as one rotation, one scale per axis and one shift allow.
QTransform fromSheet(const std::array<QPointF, 4> &c, const QSizeF &pageSize)
{
    // The vertical sides' angles lose π/2 so that all four sides measure the same lean. With a 1°
    // lean, the top side gives 1° and the left side gives 91° − 90° = 1°.
    const auto angle = [](QPointF from, QPointF to) {
        return std::atan2(to.y() - from.y(), to.x() - from.x());
    };
    // The sheet's lean in the scan (clockwise positive), from all four sides.
    const double lean = (angle(c[0], c[1]) + angle(c[3], c[2]) + angle(c[0], c[3]) - M_PI / 2
                         + angle(c[1], c[2]) - M_PI / 2)
        / 4;
    // Opposite sides are averaged for the measured size in pixels; 2480 px across for 210 mm gives
    // a scale of 0.0847 mm per pixel.
    const double width = (QLineF(c[0], c[1]).length() + QLineF(c[3], c[2]).length()) / 2;
    const double height = (QLineF(c[0], c[3]).length() + QLineF(c[1], c[2]).length()) / 2;
    // Turning by minus the lean takes the skew out, while the scales stretch the measured sheet to
    // the paper size.
    const QTransform turn = rotatedScale(-qRadiansToDegrees(lean), pageSize.width() / width,
                                         pageSize.height() / height, {});
    const QPointF centre = (c[0] + c[1] + c[2] + c[3]) / 4;
    // The shift puts the sheet's centre onto the page's centre.
    const QPointF shift = QPointF(pageSize.width() / 2, pageSize.height() / 2) - turn.map(centre);
    // In Qt's composition, turn is applied first and the translation after it.
    return turn * QTransform::fromTranslate(shift.x(), shift.y());
}

// The lean of the scan's long straight lines (degrees clockwise), 0 when it shows none.
double leanOfLines(const QImage &grey, double pixelsPerMm)
{
    const cv::Mat full = greyMat(grey);
    // The scan is shrunk to at most about 6 pixels per mm. At 300 dpi (11.81 px/mm) the factor is
    // 0.508; coarser scans are used as they are.
    const double factor = std::min(1.0, 6.0 / pixelsPerMm);
    cv::Mat small;
    cv::resize(full, small, cv::Size(), factor, factor, cv::INTER_AREA);
    cv::Mat ink;
    // Inverted Otsu makes the ink white, which is what HoughLinesP looks for.
    cv::threshold(small, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const double perMm = pixelsPerMm * factor;
    std::vector<cv::Vec4i> lines;
    // Angles are searched in 0.1° steps. A line needs votes worth 20 mm and at least 30 mm of
    // length, and gaps of up to 2 pixels are bridged.
    cv::HoughLinesP(ink, lines, 1, CV_PI / 1800, qRound(20 * perMm), 30 * perMm, 2);
    std::vector<std::pair<double, double>> leans; // degrees, length
    for (const cv::Vec4i &l : lines) {
        const double dx = l[2] - l[0], dy = l[3] - l[1];
        double degrees = qRadiansToDegrees(std::atan2(dy, dx));
        // The angle is folded into (−45°, 45°], so horizontal and vertical rules both give their
        // lean; only leans within 5° count.
        while (degrees > 45)
            degrees -= 90;
        while (degrees <= -45)
            degrees += 90;
        if (std::abs(degrees) <= 5)
            leans.emplace_back(degrees, std::hypot(dx, dy));
    }
    if (leans.empty())
        return 0;
    // Sorting by angle allows a median weighted by length. For leans (−0.5°, 100), (0.2°, 300) and
    // (0.3°, 50), the total is 450, and the running sum first reaches 225 at 0.2°.
    std::sort(leans.begin(), leans.end());
    double total = 0;
    for (const auto &l : leans)
        total += l.second;
    double running = 0;
    for (const auto &l : leans) {
        running += l.second;
        if (running >= total / 2)
            return l.first;
    }
    return leans.back().first;
}

} // namespace

ScanRegistration::Result ScanRegistration::registerScan(const QImage &scan,
                                                        const QPointF &statedDpi,
                                                        const QSizeF &pageSize)
{
    // The 16-pixel minimum also gives sample() the two pixels each way that its clamping needs.
    if (scan.isNull() || scan.width() < 16 || scan.height() < 16)
        throw Error(QStringLiteral("扫描图片是空的或太小。"));
    if (pageSize.isEmpty())
        throw Error(QStringLiteral("模板的纸张大小无效。"));
    // All the analysis below works on 8-bit grey.
    const QImage grey = scan.convertToFormat(QImage::Format_Grayscale8);

    Result result;
    bool placed = false;
    if (const auto sheet = findSheet(grey)) {
        const double width = (QLineF((*sheet)[0], (*sheet)[1]).length()
                              + QLineF((*sheet)[3], (*sheet)[2]).length()) / 2;
        const double height = (QLineF((*sheet)[0], (*sheet)[3]).length()
                               + QLineF((*sheet)[1], (*sheet)[2]).length()) / 2;
        // Measured aspect over page aspect. A4 gives 210/297 = 0.707; a measured 0.72 gives a
        // ratio of 1.018, within the 3% tolerance.
        const double ratio = (width / height) / (pageSize.width() / pageSize.height());
        if (std::abs(ratio - 1) <= AspectTolerance) {
            result.pixelToPage = fromSheet(*sheet, pageSize);
            result.method = Method::SheetEdges;
            placed = true;
        } else if (statedDpi.x() <= 0) {
            throw Error(QStringLiteral("扫描中的纸张（%1 × %2）与模板的纸张大小 %3 × %4 mm "
                                       "的长宽比不符，请检查模板的纸张设置。")
                            .arg(width, 0, 'f', 0)
                            .arg(height, 0, 'f', 0)
                            .arg(pageSize.width())
                            .arg(pageSize.height()));
        }
    }
    if (!placed) {
        if (statedDpi.x() <= 0 || statedDpi.y() <= 0)
            throw Error(QStringLiteral("扫描图片中看不到纸张的边缘，图片文件也没有记录分辨率，无法自动定位。"
                                       "请掀开扫描仪盖板或在票据后面垫一张深色的纸重新扫描，"
                                       "或者用两个参考点手动定位。"));
        // The stated dpi gives millimetres per pixel: 300 dpi gives 25.4/300 = 0.0847.
        const double sx = 25.4 / statedDpi.x(), sy = 25.4 / statedDpi.y();
        const QSizeF scanMm(scan.width() * sx, scan.height() * sy);
        // A 216×297 mm scan for an A4 page counts as cropped, since 216 ≤ 218 and 297 ≤ 305. A
        // 216×356 mm scanner bed does not count as cropped, so its top-left corner is placed on
        // the page's top-left.
        const bool cropped = scanMm.width() <= pageSize.width() + CropSlack
            && scanMm.height() <= pageSize.height() + CropSlack;
        const auto build = [&](double degrees) {
            const QTransform turn = rotatedScale(degrees, sx, sy, {});
            // Cropped to the sheet: centres meet; a whole scanner bed: the top-left corners meet.
            const QPointF shift = cropped
                ? QPointF(pageSize.width() / 2, pageSize.height() / 2)
                    - turn.map(QPointF(scan.width() / 2.0, scan.height() / 2.0))
                : QPointF();
            return turn * QTransform::fromTranslate(shift.x(), shift.y());
        };
        // leanOfLines measures the scan's clockwise lean, so the turn is its negative; pixels per
        // mm come from the x resolution.
        double degrees = -leanOfLines(grey, 1.0 / sx);
        // At most three refinements follow. Each pass subtracts the residual skew, in degrees,
        // that FormRuleFinder reports under the current transform, and the loop stops early once
        // that skew is below 1e-4.
        for (int pass = 0; pass < 3; ++pass) {
            const FormRuleFinder::Result found = FormRuleFinder::find(grey, build(degrees), pageSize);
            if (std::abs(found.residualSkew) < 1e-4)
                break;
            degrees -= found.residualSkew;
        }
        result.pixelToPage = build(degrees);
        result.method = Method::FileResolution;
    }
    // Both methods find the rules once more with the final transform.
    result.rules = FormRuleFinder::find(grey, result.pixelToPage, pageSize).rules;
    return result;
}

// Turns a registration transform into a PageBackground placement and rotation; pixelToPage below
// builds the same transform back from them.
void ScanRegistration::place(const QTransform &pixelToPage, const QSize &imagePixels,
                             PageBackground *background)
{
    // This assumes the shape rotatedScale produces with positive scales, from which angleOf
    // recovers the turn.
    const double degrees = angleOf(pixelToPage);
    // Undo the turn to get the scales along the scan's own axes.
    const QTransform unturned = pixelToPage * QTransform().rotate(-degrees);
    // Once the turn is undone, the linear part is the plain scale, so m11 and m22 are millimetres
    // per pixel along the scan's own axes.
    const double sx = unturned.m11(), sy = unturned.m22();
    const QSizeF size(imagePixels.width() * sx, imagePixels.height() * sy);
    // The image's centre lands on the placement's centre, which the turn keeps in place.
    const QPointF centre = pixelToPage.map(QPointF(imagePixels.width() / 2.0,
                                                   imagePixels.height() / 2.0));
    background->placement = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    // Tiny angles left by rounding are stored as exactly 0.
    background->rotation = std::abs(degrees) < 1e-9 ? 0.0 : degrees;
}

// Scales the image into the placement's size, turns it by the stored rotation, and shifts it so
// the image centre lands on the placement's centre, which is the inverse of place.
QTransform ScanRegistration::pixelToPage(const PageBackground &background, const QSize &imagePixels)
{
    const QRectF &placement = background.placement;
    // An empty image would divide by zero, so the identity transform is returned instead.
    if (imagePixels.isEmpty())
        return {};
    // A placement 210 mm wide over 2480 pixels gives sx = 0.0847 mm per pixel.
    const double sx = placement.width() / imagePixels.width();
    const double sy = placement.height() / imagePixels.height();
    const QTransform turn = rotatedScale(background.rotation, sx, sy, {});
    const QPointF shift = placement.center()
        - turn.map(QPointF(imagePixels.width() / 2.0, imagePixels.height() / 2.0));
    return turn * QTransform::fromTranslate(shift.x(), shift.y());
}

} // namespace report

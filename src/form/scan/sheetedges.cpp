#include "form/scan/sheetedges.h"
#include "form/scan/greymat.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace report {

namespace {

// The sheet is looked for on a copy this large at most; its edges are then measured in the scan.
constexpr int SearchSize = 1000;
// Paper and background must differ at least this much in grey to tell the sheet's edges.
constexpr double MinContrast = 25.0;
// A side counts as seen when at least this share of its length shows an edge.
constexpr double MinShown = 0.25;
// Across a side, the background must show for at least this many scan pixels.
constexpr double MinOutside = 3.0;

// Bilinear grey value at a scan point (corner-based coordinates).
double sample(const QImage &grey, double x, double y)
{
    const double fx = x - 0.5, fy = y - 0.5;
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
// The line runs from the first point's projection to the last one's.
std::optional<QLineF> fitLine(std::vector<QPointF> points)
{
    QPointF centre, direction;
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
        const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
        direction = {std::cos(angle), std::sin(angle)};
        std::vector<double> distances;
        for (const QPointF &p : points) {
            const QPointF d = p - centre;
            distances.push_back(std::abs(d.x() * direction.y() - d.y() * direction.x()));
        }
        std::vector<double> sorted = distances;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::max(0.3, 3.0 * sorted[sorted.size() / 2]);
        std::vector<QPointF> kept;
        for (size_t i = 0; i < points.size(); ++i)
            if (distances[i] <= limit)
                kept.push_back(points[i]);
        points.swap(kept);
    }
    double first = 0, last = 0;
    for (const QPointF &p : points) {
        const double along = QPointF::dotProduct(p - centre, direction);
        first = std::min(first, along);
        last = std::max(last, along);
    }
    return QLineF(centre + direction * first, centre + direction * last);
}

} // namespace

int SheetEdges::Result::seenCount() const
{
    return int(std::count_if(sides.begin(), sides.end(), [](const auto &s) { return s.has_value(); }));
}

SheetEdges::Result SheetEdges::find(const QImage &grey)
{
    Result result;
    const cv::Mat full = greyMat(grey);
    const double factor = std::min(1.0, double(SearchSize) / std::max(grey.width(), grey.height()));
    cv::Mat small;
    cv::resize(full, small, cv::Size(), factor, factor, cv::INTER_AREA);
    const double fx = double(small.cols) / full.cols, fy = double(small.rows) / full.rows;

    cv::Mat paper;
    cv::threshold(small, paper, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const double dark = cv::mean(small, ~paper)[0];
    const double light = cv::mean(small, paper)[0];
    result.contrast = light - dark >= MinContrast;
    if (!result.contrast)
        return result;
    // Printed rules must not cut the sheet apart.
    cv::morphologyEx(paper, paper, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(paper, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const auto largest = std::max_element(contours.begin(), contours.end(),
                                          [](const auto &a, const auto &b) {
                                              return cv::contourArea(a) < cv::contourArea(b);
                                          });
    if (largest == contours.end() || cv::contourArea(*largest) < 0.1 * small.total())
        return result;
    const cv::RotatedRect box = cv::minAreaRect(*largest);
    cv::Point2f corners[4];
    box.points(corners);
    std::vector<QPointF> points;
    for (const cv::Point2f &c : corners)
        points.emplace_back(c.x / fx, c.y / fy);
    const auto pick = [&](auto better) {
        return *std::min_element(points.begin(), points.end(), better);
    };
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<QPointF, 4> rough;
    rough[0] = pick([](QPointF a, QPointF b) { return a.x() + a.y() < b.x() + b.y(); });
    rough[1] = pick([](QPointF a, QPointF b) { return a.y() - a.x() < b.y() - b.x(); });
    rough[2] = pick([](QPointF a, QPointF b) { return a.x() + a.y() > b.x() + b.y(); });
    rough[3] = pick([](QPointF a, QPointF b) { return a.x() - a.y() < b.x() - b.y(); });
    const QPointF middle = (rough[0] + rough[1] + rough[2] + rough[3]) / 4;
    // Each side from its start to its end along the sheet's x or y.
    const std::array<std::pair<int, int>, 4> ends{{{0, 1}, {1, 2}, {3, 2}, {0, 3}}};

    // Each side measured in the scan: many profiles across it, the edge where the grey passes
    // half-way from background to paper. A profile needs background outside the sheet; near the
    // scan's border it reaches only as far as the border.
    const double reach = 5.0 / std::min(fx, fy) + 3.0;
    const double step = 0.25;
    const QRectF inside(0.5, 0.5, grey.width() - 1.0, grey.height() - 1.0);
    for (int i = 0; i < 4; ++i) {
        const QPointF a = rough[ends[i].first], b = rough[ends[i].second];
        const QLineF side(a, b);
        if (side.length() < 10)
            continue;
        QPointF normal(side.dy(), -side.dx());
        normal /= side.length();
        if (QPointF::dotProduct(normal, (a + b) / 2 - middle) < 0)
            normal = -normal;
        std::vector<QPointF> edge;
        const int profiles = 160;
        int measured = 0;
        std::vector<double> values;
        for (int k = 0; k < profiles; ++k) {
            const QPointF base = a + (b - a) * (0.03 + 0.94 * k / (profiles - 1));
            if (!inside.contains(base - normal * reach))
                continue;
            double outward = 0;
            while (outward + step <= reach && inside.contains(base + normal * (outward + step)))
                outward += step;
            if (outward < MinOutside)
                continue;
            values.clear();
            for (double s = outward; s >= -reach; s -= step) {
                const QPointF p = base + normal * s;
                values.push_back(sample(grey, p.x(), p.y()));
            }
            const size_t n = values.size();
            const double outside = (values[0] + values[1] + values[2] + values[3]) / 4;
            const double inner = (values[n - 1] + values[n - 2] + values[n - 3] + values[n - 4]) / 4;
            if (inner - outside < MinContrast)
                continue;
            const double half = (inner + outside) / 2;
            for (size_t j = 1; j < n; ++j) {
                if (values[j] >= half) {
                    const double f = (half - values[j - 1]) / (values[j] - values[j - 1]);
                    edge.push_back(base + normal * (outward - (j - 1 + f) * step));
                    ++measured;
                    break;
                }
            }
        }
        result.shown[i] = double(measured) / profiles;
        if (result.shown[i] < MinShown)
            continue;
        if (const std::optional<QLineF> line = fitLine(edge)) {
            // Along the sheet's x (top, bottom) or y (left, right), whatever the fit's direction.
            const QPointF direction = b - a;
            const QPointF d = line->p2() - line->p1();
            result.sides[i] = QPointF::dotProduct(d, direction) >= 0 ? *line
                                                                     : QLineF(line->p2(), line->p1());
        }
    }
    return result;
}

} // namespace report

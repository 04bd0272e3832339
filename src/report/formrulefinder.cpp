#include "report/formrulefinder.h"

#include <QtMath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace report {

namespace {

// Finer than this adds no precision to a stroke's centre, only work.
constexpr double MaxPixelsPerMm = 12.0;
// Rules this long or longer tell the remaining skew.
constexpr double SkewRuleLength = 20.0; // mm
// Ink this close to the sheet's edge is the edge's shadow, not print.
constexpr double EdgeMargin = 1.0; // mm

cv::Mat greyMat(const QImage &grey)
{
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                   size_t(grey.bytesPerLine()));
}

struct Segment
{
    double position = 0; // px, across the rule, at its middle
    double from = 0;     // px, along
    double to = 0;
    double slope = 0; // across per along
};

// The stroke centre of one rule found in the upright image: per pixel column (along the rule) the
// ink-weighted centre across it, then a line fitted through those centres. Columns where ink
// reaches the ends of the window (a crossing rule, text touching the rule) are left out.
bool measure(const cv::Mat &page, int paper, const cv::Rect &box, bool horizontal, Segment *out)
{
    const int along0 = horizontal ? box.x : box.y;
    const int alongN = horizontal ? box.width : box.height;
    const int across0 = horizontal ? box.y : box.x;
    const int acrossN = horizontal ? box.height : box.width;
    const int pad = 3;
    const int lo = std::max(0, across0 - pad);
    const int hi = std::min(horizontal ? page.rows : page.cols, across0 + acrossN + pad) - 1;
    if (hi - lo < 2)
        return false;
    const auto at = [&](int along, int across) {
        const uchar v = horizontal ? page.at<uchar>(across, along) : page.at<uchar>(along, across);
        return std::max(0, paper - int(v));
    };
    std::vector<double> xs, ys;
    xs.reserve(alongN);
    ys.reserve(alongN);
    for (int a = along0; a < along0 + alongN; ++a) {
        double sum = 0, moment = 0;
        int peak = 0;
        for (int c = lo; c <= hi; ++c) {
            const int w = at(a, c);
            sum += w;
            moment += w * (c + 0.5);
            peak = std::max(peak, w);
        }
        if (peak == 0 || sum <= 0)
            continue;
        if (at(a, lo) > peak / 4 || at(a, hi) > peak / 4)
            continue;
        xs.push_back(a + 0.5);
        ys.push_back(moment / sum);
    }
    if (xs.size() < 8)
        return false;

    double slope = 0, intercept = 0, mid = 0;
    std::vector<bool> use(xs.size(), true);
    for (int pass = 0; pass < 3; ++pass) {
        double n = 0, sx = 0, sy = 0;
        for (size_t i = 0; i < xs.size(); ++i)
            if (use[i]) {
                n += 1;
                sx += xs[i];
                sy += ys[i];
            }
        if (n < 8)
            return false;
        mid = sx / n;
        const double my = sy / n;
        double sxx = 0, sxy = 0;
        for (size_t i = 0; i < xs.size(); ++i)
            if (use[i]) {
                sxx += (xs[i] - mid) * (xs[i] - mid);
                sxy += (xs[i] - mid) * (ys[i] - my);
            }
        slope = sxx > 0 ? sxy / sxx : 0;
        intercept = my;
        // Drop the columns the line does not explain (noise, touching print) and fit again.
        std::vector<double> residuals;
        for (size_t i = 0; i < xs.size(); ++i)
            residuals.push_back(std::abs(ys[i] - (intercept + slope * (xs[i] - mid))));
        std::vector<double> sorted = residuals;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::max(0.15, 3.0 * sorted[sorted.size() / 2]);
        for (size_t i = 0; i < xs.size(); ++i)
            use[i] = residuals[i] <= limit;
    }
    const double centre = along0 + alongN / 2.0;
    out->position = intercept + slope * (centre - mid);
    out->from = along0;
    out->to = along0 + alongN;
    out->slope = slope;
    return true;
}

} // namespace

FormRuleFinder::Result FormRuleFinder::find(const QImage &scan, const QTransform &pixelToPage,
                                            const QSizeF &pageSize)
{
    Result result;
    if (scan.isNull() || pageSize.isEmpty())
        return result;
    const QImage grey = scan.format() == QImage::Format_Grayscale8
        ? scan
        : scan.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat source = greyMat(grey);

    // A fine scan is first reduced by area averaging, which keeps every stroke's centre.
    const double scanPerMm = 1.0 / std::sqrt(std::abs(pixelToPage.determinant()));
    QTransform toPage = pixelToPage;
    cv::Mat reduced;
    if (scanPerMm > MaxPixelsPerMm * 1.2) {
        const double factor = MaxPixelsPerMm / scanPerMm;
        cv::resize(source, reduced, cv::Size(), factor, factor, cv::INTER_AREA);
        // Corner-based coordinates scale with the image.
        const double fx = double(reduced.cols) / source.cols;
        const double fy = double(reduced.rows) / source.rows;
        toPage = QTransform::fromScale(1.0 / fx, 1.0 / fy) * pixelToPage;
        source = reduced;
    }
    const double perMm = 1.0 / std::sqrt(std::abs(toPage.determinant()));

    // The page upright at perMm pixels per mm: page pixel (u, v) has its centre at
    // ((u + 0.5) / perMm, (v + 0.5) / perMm) mm; OpenCV samples the source at pixel centres.
    const QTransform pageToScan = toPage.inverted();
    const QTransform pageIndexToScanIndex = QTransform::fromTranslate(0.5, 0.5)
        * QTransform::fromScale(1.0 / perMm, 1.0 / perMm) * pageToScan
        * QTransform::fromTranslate(-0.5, -0.5);
    const cv::Mat map = (cv::Mat_<double>(2, 3) << pageIndexToScanIndex.m11(),
                         pageIndexToScanIndex.m21(), pageIndexToScanIndex.dx(),
                         pageIndexToScanIndex.m12(), pageIndexToScanIndex.m22(),
                         pageIndexToScanIndex.dy());
    const cv::Size size(qCeil(pageSize.width() * perMm), qCeil(pageSize.height() * perMm));
    cv::Mat page;
    cv::warpAffine(source, page, map, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(255));

    // Paper is what most of the sheet is; ink what Otsu's split puts on the dark side, but never
    // the paper's own grain.
    int histogram[256] = {};
    for (int y = 0; y < page.rows; ++y) {
        const uchar *row = page.ptr<uchar>(y);
        for (int x = 0; x < page.cols; ++x)
            ++histogram[row[x]];
    }
    int paper = 255;
    for (qint64 count = 0, half = qint64(page.total()) / 2; paper > 0; --paper) {
        count += histogram[paper];
        if (count >= half)
            break;
    }
    cv::Mat ink;
    const double otsu = cv::threshold(page, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const double level = std::min(otsu, paper - 40.0);
    cv::threshold(page, ink, level, 255, cv::THRESH_BINARY_INV);
    const int margin = qCeil(EdgeMargin * perMm);
    ink.rowRange(0, std::min(margin, ink.rows)).setTo(0);
    ink.rowRange(std::max(0, ink.rows - margin), ink.rows).setTo(0);
    ink.colRange(0, std::min(margin, ink.cols)).setTo(0);
    ink.colRange(std::max(0, ink.cols - margin), ink.cols).setTo(0);

    const int minLength = qCeil(MinLength * perMm);
    const int maxStroke = qCeil(MaxStroke * perMm) + 2;
    const int gap = std::max(3, qRound(0.6 * perMm));
    double skewSum = 0, skewWeight = 0;
    for (const bool horizontal : {true, false}) {
        const cv::Size closeKernel = horizontal ? cv::Size(gap, 1) : cv::Size(1, gap);
        const cv::Size openKernel = horizontal ? cv::Size(minLength, 1) : cv::Size(1, minLength);
        cv::Mat lines;
        cv::morphologyEx(ink, lines, cv::MORPH_CLOSE,
                         cv::getStructuringElement(cv::MORPH_RECT, closeKernel));
        cv::morphologyEx(lines, lines, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_RECT, openKernel));
        cv::Mat labels, stats, centroids;
        const int count = cv::connectedComponentsWithStats(lines, labels, stats, centroids, 8);
        for (int i = 1; i < count; ++i) {
            const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                               stats.at<int>(i, cv::CC_STAT_WIDTH),
                               stats.at<int>(i, cv::CC_STAT_HEIGHT));
            const int length = horizontal ? box.width : box.height;
            const int stroke = horizontal ? box.height : box.width;
            if (length < minLength || stroke > maxStroke)
                continue;
            Segment segment;
            if (!measure(page, paper, box, horizontal, &segment))
                continue;
            FormRule rule;
            rule.orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
            // A micrometre is far below what a scan tells and keeps the template short.
            const auto micrometres = [](double mm) { return std::round(mm * 1000) / 1000; };
            rule.position = micrometres(segment.position / perMm);
            rule.from = micrometres(segment.from / perMm);
            rule.to = micrometres(segment.to / perMm);
            result.rules.append(rule);
            const double lengthMm = rule.to - rule.from;
            if (lengthMm >= SkewRuleLength) {
                // A clockwise lean lowers a horizontal rule's right end and moves a vertical
                // rule's lower end to the left.
                skewSum += (horizontal ? segment.slope : -segment.slope) * lengthMm;
                skewWeight += lengthMm;
            }
        }
    }
    if (skewWeight > 0)
        result.residualSkew = qRadiansToDegrees(std::atan(skewSum / skewWeight));
    std::sort(result.rules.begin(), result.rules.end(), [](const FormRule &a, const FormRule &b) {
        if (a.orientation != b.orientation)
            return a.orientation == Qt::Horizontal;
        return a.position != b.position ? a.position < b.position : a.from < b.from;
    });
    return result;
}

} // namespace report

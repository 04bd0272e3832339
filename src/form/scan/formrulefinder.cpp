#include "form/scan/formrulefinder.h"
#include "form/scan/greymat.h"

#include <QtMath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace report {

namespace {

// Finer than this adds no precision to a stroke's centre, only work.
constexpr double MaxPixelsPerMm = 12.0;
// Rules this long or longer tell the remaining skew.
constexpr double SkewRuleLength = 20.0; // mm
// The largest upright page looked at: A3 at the finest resolution used.
constexpr double MaxPagePixels = 300.0 * 420.0 * MaxPixelsPerMm * MaxPixelsPerMm * 1.5;
// Ink this close to the sheet's edge is the edge's shadow, not print.
constexpr double EdgeMargin = 1.0; // mm
// Gaps of a dashed or dotted rule up to this long are bridged (mm).
constexpr double DashGap = 1.8;
// Averaged along a rule over this length (mm), a hairline stays as dark as it is while the
// paper's grain evens out.
constexpr double AlongAverage = 1.0;
// Rules shorter than this (mm) must meet another at an end: a stroke alone is a character's.
constexpr double IsolatedLength = 10.0;
// Faint or broken rules shorter than this (mm) are not told from the strokes of characters.
constexpr double FaintMinLength = 15.0;
// Darker than the paper by this much (grey levels) is ink, once averaged along.
constexpr int FaintInk = 20;
// The paper's grain and the scan's noise, subtracted before weighing a stroke's profile.
constexpr int NoiseFloor = 8;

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
        return std::max(0, paper - NoiseFloor - int(v));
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
        if (peak < FaintInk - NoiseFloor || sum <= 0)
            continue; // a gap of a dashed or dotted rule
        if (at(a, lo) > peak / 4 || at(a, hi) > peak / 4)
            continue;
        xs.push_back(a + 0.5);
        ys.push_back(moment / sum);
    }
    // Along a rule many columns show its stroke alone (a dotted rule's dots a third of them);
    // along a row of text few do.
    if (xs.size() < 8 || xs.size() < size_t(alongN) / 4)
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
        if (pass == 2) {
            // A rule's stroke centres lie on a line; strokes of characters scatter.
            double square = 0;
            size_t kept = 0;
            for (size_t i = 0; i < xs.size(); ++i)
                if (use[i]) {
                    square += residuals[i] * residuals[i];
                    ++kept;
                }
            if (kept < xs.size() / 2 || std::sqrt(square / std::max<size_t>(kept, 1)) > 0.6)
                return false;
        }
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
    try {
        return findOrThrow(scan, pixelToPage, pageSize);
    } catch (const cv::Exception &) {
        // A placement OpenCV cannot work with (far too fine or too coarse): no rules, which
        // only means nothing to snap to.
        return {};
    }
}

FormRuleFinder::Result FormRuleFinder::findOrThrow(const QImage &scan,
                                                   const QTransform &pixelToPage,
                                                   const QSizeF &pageSize)
{
    Result result;
    if (!pixelToPage.isInvertible())
        return result;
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
    // The upright page is an image of its own; a page of metres is not looked at.
    if (pageSize.width() * perMm * pageSize.height() * perMm > MaxPagePixels)
        return result;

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
    const int margin = qCeil(EdgeMargin * perMm);
    const int minLength = qCeil(MinLength * perMm);
    const int maxStroke = qCeil(MaxStroke * perMm) + 2;
    // Gaps of dashed and dotted rules are bridged; the strokes of a row of characters joined so
    // are told apart from a rule by measure(), where their centres scatter.
    const int gap = std::max(2, qRound(DashGap * perMm));
    const int average = std::max(3, qRound(AlongAverage * perMm) | 1);
    QList<double> leans;
    double skewSum = 0, skewWeight = 0;
    cv::Mat strongInk;
    const double otsu = cv::threshold(page, strongInk, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::threshold(page, strongInk, std::min(otsu, paper - 40.0), 255, cv::THRESH_BINARY_INV);
    const auto clearMargin = [&](cv::Mat &ink) {
        ink.rowRange(0, std::min(margin, ink.rows)).setTo(0);
        ink.rowRange(std::max(0, ink.rows - margin), ink.rows).setTo(0);
        ink.colRange(0, std::min(margin, ink.cols)).setTo(0);
        ink.colRange(std::max(0, ink.cols - margin), ink.cols).setTo(0);
    };
    clearMargin(strongInk);
    for (const bool horizontal : {true, false}) {
        // First the faint and broken rules, long ones only: averaged along, a hairline or a row
        // of dashes or dots is one dark line, while the strokes of characters, joined so, would
        // make short false rules. Then the clearly printed rules of any length, with dropouts of
        // a pixel or two bridged.
        cv::Mat along, faintInk;
        cv::blur(page, along, horizontal ? cv::Size(average, 1) : cv::Size(1, average));
        cv::threshold(along, faintInk, paper - FaintInk, 255, cv::THRESH_BINARY_INV);
        clearMargin(faintInk);
        const int shortGap = std::max(2, qRound(0.2 * perMm));
        const int faintLength = qCeil(FaintMinLength * perMm);
        const qsizetype firstOfOrientation = result.rules.size();
        for (const auto &[ink, bridge, shortest] : {std::tuple{&faintInk, gap, faintLength},
                                                    std::tuple{&strongInk, shortGap, minLength}}) {
            const cv::Size closeKernel = horizontal ? cv::Size(bridge, 1) : cv::Size(1, bridge);
            const cv::Size openKernel = horizontal ? cv::Size(shortest, 1) : cv::Size(1, shortest);
            cv::Mat lines;
            cv::morphologyEx(*ink, lines, cv::MORPH_CLOSE,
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
                if (length < shortest || stroke > maxStroke)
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
                // Found already as a whole (a dashed rule's dash, a hairline's piece).
                const bool known = std::any_of(
                    result.rules.begin() + firstOfOrientation, result.rules.end(), [&](const FormRule &r) {
                        return std::abs(r.position - rule.position) < 0.5 && r.from < rule.to
                            && rule.from < r.to;
                    });
                if (known)
                    continue;
                result.rules.append(rule);
                leans.append(segment.slope);
                const double lengthMm = rule.to - rule.from;
                if (lengthMm >= SkewRuleLength) {
                    // A clockwise lean lowers a horizontal rule's right end and moves a vertical
                    // rule's lower end to the left.
                    skewSum += (horizontal ? segment.slope : -segment.slope) * lengthMm;
                    skewWeight += lengthMm;
                }
            }
        }
    }
    // A short rule of a form closes a box between two long ones; a short stroke standing alone
    // (or beside another short one) is part of a large character (a title's).
    QList<bool> keep(result.rules.size(), true);
    for (qsizetype i = 0; i < result.rules.size(); ++i) {
        const FormRule &rule = result.rules[i];
        if (rule.to - rule.from >= IsolatedLength)
            continue;
        keep[i] = std::any_of(result.rules.begin(), result.rules.end(), [&](const FormRule &other) {
            if (other.orientation == rule.orientation || other.to - other.from < IsolatedLength)
                return false;
            const bool across = other.from - 1 <= rule.position && rule.position <= other.to + 1;
            return across && (std::abs(other.position - rule.from) <= 1 || std::abs(other.position - rule.to) <= 1);
        });
    }
    if (skewWeight > 0)
        result.residualSkew = qRadiansToDegrees(std::atan(skewSum / skewWeight));
    QList<qsizetype> order(result.rules.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype i, qsizetype j) {
        const FormRule &a = result.rules[i], &b = result.rules[j];
        if (a.orientation != b.orientation)
            return a.orientation == Qt::Horizontal;
        return a.position != b.position ? a.position < b.position : a.from < b.from;
    });
    QList<FormRule> sorted;
    for (const qsizetype i : order) {
        if (!keep[i])
            continue;
        sorted.append(result.rules[i]);
        result.leans.append(leans[i]);
    }
    result.rules = sorted;
    return result;
}

} // namespace report

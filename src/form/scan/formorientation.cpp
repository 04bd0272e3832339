/*
 * Scores how upright a placed scan looks from where its captions sit in their boxes. It finds the
 * form's rules, resamples the scan upright at 4 pixels per mm, removes long strokes and joins each
 * caption's characters into one blob. Each blob at least 2 mm wide and 1 to 10 mm tall is weighed
 * by its width. It is scored by how much of its box's blank space lies after it rather than before
 * it. The result is the weighted mean, or 0 when nothing is weighed.
 */
#include "form/scan/formorientation.h"

#include "form/scan/formrulefinder.h"

#include <QtMath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace report {

namespace {

constexpr double PixelsPerMm = 4.0;

} // namespace

double FormOrientation::uprightScore(const QImage &grey, const QTransform &pixelToPage,
                                     const QSizeF &pageSize)
{
    if (!pixelToPage.isInvertible() || pageSize.isEmpty() || grey.isNull())
        return 0;
    const QList<FormRule> rules = FormRuleFinder::find(grey, pixelToPage, pageSize).rules;
    // The page upright at PixelsPerMm, sampled at pixel centres.
    const QTransform pageIndexToScanIndex = QTransform::fromTranslate(0.5, 0.5)
        * QTransform::fromScale(1.0 / PixelsPerMm, 1.0 / PixelsPerMm) * pixelToPage.inverted()
        * QTransform::fromTranslate(-0.5, -0.5);
    const cv::Mat map = (cv::Mat_<double>(2, 3) << pageIndexToScanIndex.m11(),
                         pageIndexToScanIndex.m21(), pageIndexToScanIndex.dx(),
                         pageIndexToScanIndex.m12(), pageIndexToScanIndex.m22(),
                         pageIndexToScanIndex.dy());
    const cv::Mat source(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                         size_t(grey.bytesPerLine()));
    cv::Mat page;
    // Area first: a fine scan's strokes must not fall between the samples.
    cv::Mat smooth;
    // The scan's pixels per mm come from the placement's area scale. The blur kernel is that value
    // over PixelsPerMm, forced odd: a 600 dpi scan at about 23.6 px/mm gives 5.
    const double scanPerMm = 1.0 / std::sqrt(std::abs(pixelToPage.determinant()));
    const int k = std::max(1, int(scanPerMm / PixelsPerMm)) | 1;
    cv::blur(source, smooth, cv::Size(k, k));
    cv::warpAffine(smooth, page, map,
                   cv::Size(qCeil(pageSize.width() * PixelsPerMm), qCeil(pageSize.height() * PixelsPerMm)),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::Mat ink;
    // Otsu picks this page's ink threshold; the inverted output marks ink as 255.
    cv::threshold(page, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    // The rules out, the characters of a caption joined into one block.
    for (const cv::Size kernel : {cv::Size(qRound(5 * PixelsPerMm), 1), cv::Size(1, qRound(5 * PixelsPerMm))}) {
        cv::Mat lines;
        // Opening with a 5 mm line keeps only strokes at least that long, which are pieces of
        // rules. Grown by one pixel, they are cleared from the ink, so captions touching a rule
        // are cut free.
        cv::morphologyEx(ink, lines, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, kernel));
        cv::dilate(lines, lines, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
        ink.setTo(0, lines);
    }
    const int margin = qRound(1.5 * PixelsPerMm);
    // Ink within 1.5 mm of the page's edges is cleared before blobs are counted.
    ink.rowRange(0, margin).setTo(0);
    ink.rowRange(ink.rows - margin, ink.rows).setTo(0);
    ink.colRange(0, margin).setTo(0);
    ink.colRange(ink.cols - margin, ink.cols).setTo(0);
    cv::morphologyEx(ink, ink, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(qRound(1.5 * PixelsPerMm), 1)));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8);
    double sum = 0, weight = 0;
    for (int i = 1; i < count; ++i) {
        const double left = stats.at<int>(i, cv::CC_STAT_LEFT) / PixelsPerMm;
        const double width = stats.at<int>(i, cv::CC_STAT_WIDTH) / PixelsPerMm;
        const double height = stats.at<int>(i, cv::CC_STAT_HEIGHT) / PixelsPerMm;
        const double middle = (stats.at<int>(i, cv::CC_STAT_TOP) / PixelsPerMm) + height / 2;
        if (width < 2 || height < 1 || height > 10)
            continue;
        // The box the caption stands in: the nearest vertical rules beside it, or the page's edges.
        double boxLeft = 0, boxRight = pageSize.width();
        for (const FormRule &rule : rules) {
            if (rule.orientation != Qt::Vertical || rule.from > middle || rule.to < middle)
                continue;
            if (rule.position <= left)
                boxLeft = std::max(boxLeft, rule.position);
            else if (rule.position >= left + width)
                boxRight = std::min(boxRight, rule.position);
        }
        const double before = left - boxLeft, after = boxRight - (left + width);
        if (before + after <= 2)
            continue; // fills its box: no telling
        // Worked example: a caption 4 mm from its box's left and 36 mm from its right scores (36 −
        // 4) / 40 = 0.8, weighted by its width. Mirrored, it scores −0.8.
        sum += width * (after - before) / (after + before);
        weight += width;
    }
    return weight > 0 ? sum / weight : 0;
}

} // namespace report

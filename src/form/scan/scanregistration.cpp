#include "form/scanregistration.h"

#include "form/scan/formorientation.h"
#include "form/scan/formrulefinder.h"
#include "form/scan/greymat.h"
#include "form/scan/sheetedges.h"

#include <QLineF>
#include <QtMath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

// GCC 12 takes the std::optional<double> sheet extents below for maybe uninitialized where each
// is read only after it was tested (a known false positive of its optional analysis).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace report {

namespace {

// A sheet found may differ this much (mm, or this share) from the template's paper: paper is cut
// to about a millimetre, and a scanner's resolution is good to a few tenths of a percent; but a
// file that keeps it in whole dots per centimetre (as ImageMagick's JPEGs do) is up to 1 % off at
// 200 dpi (78 for 78.74 dots/cm).
constexpr double SizeSlack = 1.2;
constexpr double SizeShare = 0.012;
// Without a trustworthy resolution only the sides' ratio can be compared.
constexpr double AspectSlack = 0.012;
// A crop is taken to be cut to the sheet when its size at the file's resolution is within this
// of the sheet's (mm): then centring it places the sheet within half of that.
constexpr double CropMatch = 0.6;
// Rules this long (mm) show how straight and parallel the print lies.
constexpr double LongRule = 20.0;
// A rule ending this close to the page's edge (mm) runs on past it: the rule finder drops ink
// within a millimetre of the edge as the sheet's shadow.
constexpr double RunsOff = 1.6;
// How sure the captions must make the page's orientation to go by it.
constexpr double SureOrientation = 0.25;

// What the file says of its resolution is trusted when a scanner could have said it: programs
// that know nothing write 72 or 96 dpi.
bool trusted(const QPointF &dpi)
{
    const auto plausible = [](double d) {
        return d >= 100 && d <= 4800 && std::abs(d - 72) > 0.5 && std::abs(d - 96) > 0.5;
    };
    return plausible(dpi.x()) && plausible(dpi.y());
}

QString mm(double value)
{
    return QString::number(value, 'f', value >= 100 ? 0 : 1);
}

QString sizeText(const QSizeF &size)
{
    return QStringLiteral("%1 × %2 mm").arg(mm(size.width()), mm(size.height()));
}

// The lean of the scan's long straight lines (degrees clockwise), 0 when it shows none.
double leanOfLines(const QImage &grey, double pixelsPerMm)
{
    const cv::Mat full = greyMat(grey);
    const double factor = std::min(1.0, 6.0 / pixelsPerMm);
    cv::Mat small;
    cv::resize(full, small, cv::Size(), factor, factor, cv::INTER_AREA);
    cv::Mat ink;
    cv::threshold(small, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const double perMm = pixelsPerMm * factor;
    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(ink, lines, 1, CV_PI / 1800, qRound(20 * perMm), 30 * perMm, 2);
    std::vector<std::pair<double, double>> leans; // degrees, length
    for (const cv::Vec4i &l : lines) {
        const double dx = l[2] - l[0], dy = l[3] - l[1];
        double degrees = qRadiansToDegrees(std::atan2(dy, dx));
        while (degrees > 45)
            degrees -= 90;
        while (degrees <= -45)
            degrees += 90;
        if (std::abs(degrees) <= 5)
            leans.emplace_back(degrees, std::hypot(dx, dy));
    }
    if (leans.empty())
        return 0;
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

// The page frame in the scan: the sheet's sides in coordinates along u (the scan's x, leaned) and
// v (its y, leaned), the page turned against them by quarter turns clockwise.
struct Frame
{
    double lean = 0; // radians, clockwise
    double a0 = 0, a1 = 0, b0 = 0, b1 = 0; // the sheet's extent along u and v, scan pixels
    int turns = 0;
};

// Scan point to page mm for a frame: the page's (0, 0) at the corner the turn puts first.
QTransform frameToPage(const Frame &f, const QSizeF &page)
{
    const QPointF u(std::cos(f.lean), std::sin(f.lean)), v(-std::sin(f.lean), std::cos(f.lean));
    const bool odd = f.turns % 2;
    // Page x runs along u (turns 0, 2) or v (1, 3); page y along the other.
    const double sa = (odd ? page.height() : page.width()) / (f.a1 - f.a0);
    const double sb = (odd ? page.width() : page.height()) / (f.b1 - f.b0);
    // a(P) = u·P, b(P) = v·P; the page coordinates are affine in (a, b).
    double xa = 0, xb = 0, x0 = 0, ya = 0, yb = 0, y0 = 0;
    switch (f.turns) {
    case 0: xa = sa; x0 = -sa * f.a0; yb = sb; y0 = -sb * f.b0; break;
    case 2: xa = -sa; x0 = sa * f.a1; yb = -sb; y0 = sb * f.b1; break;
    case 1: xb = sb; x0 = -sb * f.b0; ya = -sa; y0 = sa * f.a1; break;
    default: xb = -sb; x0 = sb * f.b1; ya = sa; y0 = -sa * f.a0; break;
    }
    // x' = m11 x + m21 y + dx with a = u.x x + u.y y, b = v.x x + v.y y.
    return QTransform(xa * u.x() + xb * v.x(), ya * u.x() + yb * v.x(),
                      xa * u.y() + xb * v.y(), ya * u.y() + yb * v.y(), x0, y0);
}

double angleOf(const QTransform &t)
{
    return qRadiansToDegrees(std::atan2(t.m12(), t.m11()));
}

// Rotation by degrees (clockwise on a y-down page) of a scan scaled by (sx, sy), then shifted.
QTransform rotatedScale(double degrees, double sx, double sy, const QPointF &shift)
{
    const double r = qDegreesToRadians(degrees);
    const double c = std::cos(r), s = std::sin(r);
    return QTransform(c * sx, s * sx, -s * sy, c * sy, shift.x(), shift.y());
}

class Registrar
{
public:
    Registrar(const QImage &scan, const QPointF &statedDpi, const QSizeF &page,
              std::optional<int> turns)
        : m_grey(scan.convertToFormat(QImage::Format_Grayscale8))
        , m_dpi(statedDpi)
        , m_page(page)
        , m_turns(turns)
    {
    }

    ScanRegistration::Result run();
    ScanRegistration::Result fromMarks(const ScanRegistration::Mark &first,
                                       const ScanRegistration::Mark &second);

private:
    using Refusal = ScanRegistration::Refusal;
    ScanRegistration::Result fromEdges(const SheetEdges::Result &edges);
    ScanRegistration::Result fromCrop(bool noContrast);
    // Picks the turn of a frame whose parity is known, from the captions (or the operator).
    void chooseTurn(Frame *frame, bool odd, ScanRegistration::Result *result);
    void checkRules(ScanRegistration::Result *result, double tolerance, bool cropped);

    QImage m_grey;
    QPointF m_dpi;
    QSizeF m_page;
    std::optional<int> m_turns;
};

ScanRegistration::Result Registrar::run()
{
    const SheetEdges::Result edges = SheetEdges::find(m_grey);
    const bool across = edges.seen(SheetEdges::Left) || edges.seen(SheetEdges::Right);
    const bool along = edges.seen(SheetEdges::Top) || edges.seen(SheetEdges::Bottom);
    if (across && along)
        return fromEdges(edges);
    if (edges.seenCount() >= 2)
        throw Refusal(QStringLiteral("扫描中只看到纸张的%1两条边，另外两条边贴着扫描仪玻璃的边缘或被截掉了，"
                                     "无法确定纸张的位置。请把票据放在玻璃中间、离边缘至少 5 毫米，重新扫描。")
                          .arg(edges.seen(SheetEdges::Top) ? QStringLiteral("上下")
                                                           : QStringLiteral("左右")),
                      false);
    return fromCrop(edges.seenCount() == 0 && !edges.contrast);
}

ScanRegistration::Result Registrar::fromEdges(const SheetEdges::Result &edges)
{
    ScanRegistration::Result result;
    const double tolerance = ScanRegistration::EdgeTolerance;
    // The lean from every side seen, weighted by its length.
    double sinSum = 0, cosSum = 0;
    for (int i = 0; i < 4; ++i) {
        if (!edges.sides[i])
            continue;
        const QLineF &line = *edges.sides[i];
        double angle = std::atan2(line.dy(), line.dx());
        if (i == SheetEdges::Left || i == SheetEdges::Right)
            angle -= M_PI / 2;
        sinSum += std::sin(angle) * line.length();
        cosSum += std::cos(angle) * line.length();
    }
    Frame frame;
    frame.lean = std::atan2(sinSum, cosSum);
    const QPointF u(std::cos(frame.lean), std::sin(frame.lean));
    const QPointF v(-std::sin(frame.lean), std::cos(frame.lean));
    const auto offset = [&](int side, const QPointF &axis) {
        const QLineF &l = *edges.sides[side];
        return QPointF::dotProduct((l.p1() + l.p2()) / 2, axis);
    };
    const bool left = edges.seen(SheetEdges::Left), right = edges.seen(SheetEdges::Right);
    const bool top = edges.seen(SheetEdges::Top), bottom = edges.seen(SheetEdges::Bottom);
    const bool dpiTrusted = trusted(m_dpi);
    const bool allFour = left && right && top && bottom;
    if (!allFour && !dpiTrusted)
        throw Refusal(m_dpi.x() > 0
                          ? QStringLiteral("扫描中只看到纸张的 %1 条边，图片文件记录的分辨率 %2 dpi "
                                           "不是扫描仪给的，无法补上看不到的边。请把票据放在玻璃中间"
                                           "重新扫描，保存时不要用看图软件另存。")
                                .arg(edges.seenCount())
                                .arg(m_dpi.x(), 0, 'f', 0)
                          : QStringLiteral("扫描中只看到纸张的 %1 条边，图片文件也没有记录分辨率，"
                                           "无法补上看不到的边。请把票据放在玻璃中间重新扫描。")
                                .arg(edges.seenCount()),
                      false);
    const double pxPerMmA = dpiTrusted ? m_dpi.x() / 25.4 : 0;
    const double pxPerMmB = dpiTrusted ? m_dpi.y() / 25.4 : 0;
    // The sheet's size in the scan where both sides of a direction show.
    const std::optional<double> extentA = left && right
        ? std::optional(offset(SheetEdges::Right, u) - offset(SheetEdges::Left, u)) : std::nullopt;
    const std::optional<double> extentB = top && bottom
        ? std::optional(offset(SheetEdges::Bottom, v) - offset(SheetEdges::Top, v)) : std::nullopt;

    if ((extentA && *extentA < 16) || (extentB && *extentB < 16))
        throw Refusal(QStringLiteral("扫描中找到的纸张太小，无法定位。请检查扫描图片。"), false);
    // The sheet must be a rectangle: each side seen runs straight along the lean (a slanted
    // photo's sides converge).
    const double mmPerPx = dpiTrusted ? 25.4 / m_dpi.x()
                                      : std::max(m_page.width(), m_page.height())
            / std::max(extentA.value_or(0), extentB.value_or(0));
    for (int i = 0; i < 4; ++i) {
        if (!edges.sides[i])
            continue;
        const QLineF &line = *edges.sides[i];
        const QPointF across = (i == SheetEdges::Left || i == SheetEdges::Right) ? u : v;
        const double drift = std::abs(QPointF::dotProduct(line.p2() - line.p1(), across)) * mmPerPx;
        if (drift > tolerance)
            throw Refusal(QStringLiteral("扫描中的纸张不是端正的矩形（一条边歪了 %1 mm），"
                                         "像是手机拍照的透视变形、纸张卷曲或折角。请把票据平放在扫描仪上扫描。")
                              .arg(drift, 0, 'f', 1),
                          false);
    }

    // Which way the page lies: its long side along the sheet's long side.
    bool odd = false;
    if (m_turns) {
        odd = *m_turns % 2;
    } else if (extentA && extentB) {
        const double ratio = *extentA / *extentB * (dpiTrusted ? m_dpi.y() / m_dpi.x() : 1.0);
        const double upright = m_page.width() / m_page.height();
        odd = std::abs(std::log(ratio / upright)) > std::abs(std::log(ratio * upright));
    } else {
        const double seenMm = extentA ? *extentA / pxPerMmA : *extentB / pxPerMmB;
        const double pageAlong = extentA ? m_page.width() : m_page.height();
        const double pageAcross = extentA ? m_page.height() : m_page.width();
        odd = std::abs(seenMm - pageAcross) < std::abs(seenMm - pageAlong);
    }
    const QSizeF expected = odd ? m_page.transposed() : m_page; // along u, along v

    // The sheet against the template's paper.
    if (dpiTrusted && (extentA || extentB)) {
        const QSizeF found(extentA ? *extentA / pxPerMmA : expected.width(),
                           extentB ? *extentB / pxPerMmB : expected.height());
        const auto off = [](double a, double b) {
            return std::abs(a - b) > std::max(SizeSlack, SizeShare * b);
        };
        if (off(found.width(), expected.width()) || off(found.height(), expected.height())) {
            const QSizeF shown = odd ? found.transposed() : found;
            throw Refusal(QStringLiteral("扫描中的纸张是 %1（按图片记录的 %2 dpi 算），而模板的纸张是 %3，"
                                         "两者不符。请在“页面设置”里选对纸张大小（%1），"
                                         "或者换用这种纸张的扫描。")
                              .arg(extentA && extentB ? sizeText(shown)
                                                      : (extentA ? QStringLiteral("宽 %1 mm").arg(mm(found.width()))
                                                                 : QStringLiteral("高 %1 mm").arg(mm(found.height()))),
                                   QString::number(m_dpi.x(), 'f', 0), sizeText(m_page)),
                          false);
        }
    } else if (allFour) {
        const double ratio = (*extentA / *extentB) / (expected.width() / expected.height());
        if (std::abs(ratio - 1) > AspectSlack)
            throw Refusal(QStringLiteral("扫描中的纸张长宽比是 %1，而模板的纸张 %2 是 %3，两者不符。"
                                         "请在“页面设置”里选对纸张大小。")
                              .arg(*extentA / *extentB, 0, 'f', 3)
                              .arg(sizeText(m_page))
                              .arg(expected.width() / expected.height(), 0, 'f', 3),
                          false);
        result.warnings.append(
            m_dpi.x() > 0
                ? QStringLiteral("图片文件记录的分辨率 %1 dpi 不是扫描仪给的，纸张大小只按长宽比核对过。")
                      .arg(m_dpi.x(), 0, 'f', 0)
                : QStringLiteral("图片文件没有记录分辨率，纸张大小只按长宽比核对过。"));
    }

    frame.a0 = left ? offset(SheetEdges::Left, u) : offset(SheetEdges::Right, u) - expected.width() * pxPerMmA;
    frame.a1 = right ? offset(SheetEdges::Right, u) : frame.a0 + expected.width() * pxPerMmA;
    frame.b0 = top ? offset(SheetEdges::Top, v) : offset(SheetEdges::Bottom, v) - expected.height() * pxPerMmB;
    frame.b1 = bottom ? offset(SheetEdges::Bottom, v) : frame.b0 + expected.height() * pxPerMmB;
    result.method = allFour ? ScanRegistration::Method::SheetEdges
                            : ScanRegistration::Method::SheetEdgesAndResolution;

    chooseTurn(&frame, odd, &result);
    checkRules(&result, tolerance, false);
    return result;
}

ScanRegistration::Result Registrar::fromCrop(bool noContrast)
{
    ScanRegistration::Result result;
    result.method = ScanRegistration::Method::CropAndResolution;
    const double tolerance = ScanRegistration::Tolerance;
    if (m_dpi.x() <= 0 || m_dpi.y() <= 0)
        throw Refusal(QStringLiteral("扫描图片中看不到纸张的边缘，图片文件也没有记录分辨率，无法知道图片的大小和位置。"
                                     "请掀开扫描仪盖板或在票据后面垫一张深色的纸重新扫描，或者用两个参考点定位。"),
                      true);
    const double sx = 25.4 / m_dpi.x(), sy = 25.4 / m_dpi.y();
    const QSizeF extent(m_grey.width() * sx, m_grey.height() * sy);
    const double lean = leanOfLines(m_grey, 1.0 / sx);
    const auto matches = [&](const QSizeF &paper) {
        const double c = std::cos(qDegreesToRadians(lean)), s = std::abs(std::sin(qDegreesToRadians(lean)));
        const QSizeF box(paper.width() * c + paper.height() * s, paper.width() * s + paper.height() * c);
        const auto near = [&](const QSizeF &a) {
            return std::abs(extent.width() - a.width()) <= CropMatch
                && std::abs(extent.height() - a.height()) <= CropMatch;
        };
        return near(paper) || near(box);
    };
    bool odd = false;
    if (m_turns)
        odd = *m_turns % 2;
    if (!matches(odd ? m_page.transposed() : m_page)) {
        if (!m_turns && matches(m_page.transposed())) {
            odd = true;
        } else {
            const QString stated = QString::number(m_dpi.x(), 'f', 0);
            if (!trusted(m_dpi))
                throw Refusal(QStringLiteral("图片文件记录的分辨率是 %1 dpi，按它算扫描的范围是 %2，而模板的纸张是 %3。"
                                             "%1 dpi 不是扫描仪的分辨率，文件多半被看图或修图软件另存过。"
                                             "请用扫描仪直接保存的文件，或者用两个参考点定位。")
                                  .arg(stated, sizeText(extent), sizeText(m_page)),
                              true);
            const QSizeF paper = odd ? m_page.transposed() : m_page;
            if (extent.width() >= paper.width() - CropMatch && extent.height() >= paper.height() - CropMatch)
                throw Refusal(QStringLiteral("扫描图片中看不到纸张的边缘（%1）。图片按记录的 %2 dpi 算是 %3，而模板的纸张是 %4："
                                             "图片比纸张大，无法知道票据在图片里的位置。请掀开扫描仪盖板或在票据后面垫一张深色的纸"
                                             "重新扫描，或者用两个参考点定位；如果纸张选错了，请在“页面设置”里改成实际的大小。")
                                  .arg(noContrast ? QStringLiteral("扫描仪盖板和纸一样白")
                                                  : QStringLiteral("盖板和纸一样白，或者图片剪裁过"),
                                       stated, sizeText(extent), sizeText(m_page)),
                              true);
            throw Refusal(QStringLiteral("扫描图片是剪裁过的：按图片记录的 %1 dpi 算是 %2，而模板的纸张是 %3，"
                                         "无法知道图片在纸上的位置。请在图片上点两个参考点定位；"
                                         "如果纸张选错了，请在“页面设置”里改成 %2。")
                              .arg(stated, sizeText(extent), sizeText(m_page)),
                          true);
        }
    }
    if (!trusted(m_dpi))
        result.warnings.append(QStringLiteral("图片文件记录的分辨率 %1 dpi 不像扫描仪给的，但图片大小与纸张相符。")
                                   .arg(m_dpi.x(), 0, 'f', 0));
    // Cropped to the sheet: the centres meet; the rules give the remaining skew.
    Frame frame;
    const QSizeF paper = odd ? m_page.transposed() : m_page;
    const auto frameFor = [&](double degrees) {
        Frame f;
        f.lean = qDegreesToRadians(degrees);
        const QPointF u(std::cos(f.lean), std::sin(f.lean)), v(-std::sin(f.lean), std::cos(f.lean));
        const QPointF centre(m_grey.width() / 2.0, m_grey.height() / 2.0);
        const double cu = QPointF::dotProduct(centre, u), cv = QPointF::dotProduct(centre, v);
        f.a0 = cu - paper.width() / 2 / sx;
        f.a1 = cu + paper.width() / 2 / sx;
        f.b0 = cv - paper.height() / 2 / sy;
        f.b1 = cv + paper.height() / 2 / sy;
        f.turns = odd ? 1 : 0;
        return f;
    };
    double degrees = lean;
    for (int pass = 0; pass < 3; ++pass) {
        frame = frameFor(degrees);
        const FormRuleFinder::Result found = FormRuleFinder::find(m_grey, frameToPage(frame, m_page), m_page);
        if (std::abs(found.residualSkew) < 1e-4)
            break;
        degrees += found.residualSkew;
    }
    frame = frameFor(degrees);
    chooseTurn(&frame, odd, &result);
    checkRules(&result, tolerance, true);
    return result;
}

void Registrar::chooseTurn(Frame *frame, bool odd, ScanRegistration::Result *result)
{
    if (m_turns) {
        frame->turns = ((*m_turns % 4) + 4) % 4;
        result->pixelToPage = frameToPage(*frame, m_page);
        return;
    }
    frame->turns = odd ? 1 : 0;
    const QTransform first = frameToPage(*frame, m_page);
    const double score = FormOrientation::uprightScore(m_grey, first, m_page);
    if (score >= SureOrientation) {
        result->pixelToPage = first;
    } else if (score <= -SureOrientation) {
        frame->turns += 2;
        result->pixelToPage = frameToPage(*frame, m_page);
    } else if (!odd) {
        result->pixelToPage = first;
        result->warnings.append(QStringLiteral("无法从票据上的文字判断扫描图片是不是倒着的，"
                                               "请核对模板的字段是否落在票据的格子里。"));
        return;
    } else {
        throw Refusal(QStringLiteral("扫描图片转了 90°（纸张是竖着的），无法从票据上的文字判断往哪边转。"
                                     "请用“向右转 90°”按钮把图片转正（命令行：--turn 90 或 --turn 270）。"),
                      false);
    }
    if (frame->turns != 0)
        result->warnings.append(frame->turns == 2
                                    ? QStringLiteral("扫描图片是倒着的，已按票据上的文字转正。")
                                    : QStringLiteral("扫描图片转了 90°，已按票据上的文字转正。"));
}

void Registrar::checkRules(ScanRegistration::Result *result, double tolerance, bool cropped)
{
    const FormRuleFinder::Result found = FormRuleFinder::find(m_grey, result->pixelToPage, m_page);
    result->rules = found.rules;
    // The print's long rules are straight and parallel on a flat sheet: one that leans against
    // the others by more than the tolerance over its length shows a slanted photo or a bent sheet.
    std::vector<std::pair<double, double>> leans[2]; // lean (mm across per mm), length
    for (qsizetype i = 0; i < found.rules.size(); ++i) {
        const FormRule &rule = found.rules[i];
        const double length = rule.to - rule.from;
        if (length >= LongRule)
            leans[rule.orientation == Qt::Horizontal ? 0 : 1].emplace_back(found.leans[i], length);
    }
    for (auto &group : leans) {
        if (group.size() < 2)
            continue;
        std::vector<double> values;
        for (const auto &l : group)
            values.push_back(l.first);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        const double median = values[values.size() / 2];
        for (const auto &l : group) {
            const double drift = std::abs(l.first - median) * l.second;
            if (drift > tolerance)
                throw Refusal(QStringLiteral("扫描中的表格线互相不平行（一条线歪了 %1 mm），"
                                             "像是手机拍照的透视变形或纸张卷曲。请把票据平放在扫描仪上扫描。")
                                  .arg(drift, 0, 'f', 1),
                              false);
        }
    }
    // Cut to the page, a crop placed wrong or registered to too small a paper shows print
    // running off the page's edge.
    if (cropped) {
        for (const FormRule &rule : found.rules) {
            if (rule.to - rule.from < LongRule)
                continue;
            const double end = rule.orientation == Qt::Horizontal ? m_page.width() : m_page.height();
            if (rule.from < RunsOff || rule.to > end - RunsOff)
                throw Refusal(QStringLiteral("扫描中的表格线伸到了纸张边缘之外：模板的纸张 %1 比扫描中的票据小，"
                                             "或者图片不是按纸张剪裁的。请在“页面设置”里选对纸张，或者用两个参考点定位。")
                                  .arg(sizeText(m_page)),
                              true);
        }
    }
}

ScanRegistration::Result Registrar::fromMarks(const ScanRegistration::Mark &first,
                                              const ScanRegistration::Mark &second)
{
    const QLineF pixels(first.pixel, second.pixel), mms(first.mm, second.mm);
    if (pixels.length() < 1.0)
        throw Refusal(QStringLiteral("两个参考点在图片上是同一个位置，请在图片上点选相距较远的两个标记。"), true);
    if (mms.length() < 1.0)
        throw Refusal(QStringLiteral("两个参考点的实际位置相同，请输入两个不同标记在纸上的位置（毫米）。"), true);
    const double scale = mms.length() / pixels.length();
    if (trusted(m_dpi)) {
        const double stated = 25.4 / m_dpi.x();
        if (std::abs(scale / stated - 1) > 0.01)
            throw Refusal(QStringLiteral("两个参考点在纸上相距 %1 mm，按图片记录的 %2 dpi 在图片上却相距 %3 mm，"
                                         "请检查点选的标记和输入的位置。")
                              .arg(mms.length(), 0, 'f', 1)
                              .arg(m_dpi.x(), 0, 'f', 0)
                              .arg(pixels.length() * stated, 0, 'f', 1),
                          true);
    }
    const double degrees = pixels.angleTo(mms) > 180 ? pixels.angleTo(mms) - 360 : pixels.angleTo(mms);
    // QLineF angles run counter-clockwise on a y-down page.
    const QTransform turn = rotatedScale(-degrees, scale, scale, {});
    const QPointF shift = first.mm - turn.map(first.pixel);
    ScanRegistration::Result result;
    result.method = ScanRegistration::Method::ReferenceMarks;
    result.pixelToPage = turn * QTransform::fromTranslate(shift.x(), shift.y());
    checkRules(&result, ScanRegistration::Tolerance, false);
    return result;
}

template<typename Work>
ScanRegistration::Result guarded(const QImage &scan, const QSizeF &pageSize, Work work)
{
    if (scan.isNull() || scan.width() < 16 || scan.height() < 16)
        throw ScanRegistration::Refusal(QStringLiteral("扫描图片是空的或太小。"), false);
    if (pageSize.isEmpty())
        throw ScanRegistration::Refusal(QStringLiteral("模板的纸张大小无效。"), false);
    try {
        return work();
    } catch (const cv::Exception &error) {
        // OpenCV refuses what it cannot work with (an image far too small for the page, say).
        throw ScanRegistration::Refusal(
            QStringLiteral("扫描图片无法自动定位（%1），请用两个参考点定位。").arg(QString::fromStdString(error.msg)),
            true);
    }
}

} // namespace

ScanRegistration::Result ScanRegistration::registerScan(const QImage &scan, const QPointF &statedDpi,
                                                        const QSizeF &pageSize,
                                                        std::optional<int> quarterTurns)
{
    return guarded(scan, pageSize, [&] {
        return Registrar(scan, statedDpi, pageSize, quarterTurns).run();
    });
}

ScanRegistration::Result ScanRegistration::registerMarks(const QImage &scan, const QPointF &statedDpi,
                                                         const Mark &first, const Mark &second,
                                                         const QSizeF &pageSize)
{
    return guarded(scan, pageSize, [&] {
        return Registrar(scan, statedDpi, pageSize, 0).fromMarks(first, second);
    });
}


QString ScanRegistration::methodText(Method method)
{
    switch (method) {
    case Method::SheetEdges:
        return QStringLiteral("按纸张的四条边");
    case Method::SheetEdgesAndResolution:
        return QStringLiteral("按看得到的纸边和图片记录的分辨率");
    case Method::CropAndResolution:
        return QStringLiteral("按剪裁到纸张的图片、图片记录的分辨率和表格线");
    case Method::ReferenceMarks:
        return QStringLiteral("按两个参考点");
    }
    return {};
}

QString ScanRegistration::methodKey(Method method)
{
    switch (method) {
    case Method::SheetEdges:
        return QStringLiteral("sheet-edges");
    case Method::SheetEdgesAndResolution:
        return QStringLiteral("sheet-edges-and-resolution");
    case Method::CropAndResolution:
        return QStringLiteral("crop-and-resolution");
    case Method::ReferenceMarks:
        return QStringLiteral("reference-marks");
    }
    return {};
}

void ScanRegistration::place(const QTransform &pixelToPage, const QSize &imagePixels,
                             PageBackground *background)
{
    const double degrees = angleOf(pixelToPage);
    // Undo the turn to get the scales along the scan's own axes.
    const QTransform unturned = pixelToPage * QTransform().rotate(-degrees);
    const double sx = unturned.m11(), sy = unturned.m22();
    const QSizeF size(imagePixels.width() * sx, imagePixels.height() * sy);
    // The image's centre lands on the placement's centre, which the turn keeps in place.
    const QPointF centre = pixelToPage.map(QPointF(imagePixels.width() / 2.0,
                                                   imagePixels.height() / 2.0));
    background->placement = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    background->rotation = std::abs(degrees) < 1e-9 ? 0.0 : degrees;
}

QTransform ScanRegistration::pixelToPage(const PageBackground &background, const QSize &imagePixels)
{
    const QRectF &placement = background.placement;
    if (imagePixels.isEmpty())
        return {};
    const double sx = placement.width() / imagePixels.width();
    const double sy = placement.height() / imagePixels.height();
    const QTransform turn = rotatedScale(background.rotation, sx, sy, {});
    const QPointF shift = placement.center()
        - turn.map(QPointF(imagePixels.width() / 2.0, imagePixels.height() / 2.0));
    return turn * QTransform::fromTranslate(shift.x(), shift.y());
}

} // namespace report

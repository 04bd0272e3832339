#include "commands.h"
#include "inputfile.h"

#include "core/error.h"
#include "core/outputpath.h"
#include "report/report.h"
#include "report/scanimage.h"
#include "report/scanregistration.h"
#include "report/templatefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <cmath>

// background TEMPLATE SCAN [--out FILE]: registers the scan of the paper form by itself, embeds it
// as the first page's background and says where it lies, for scripts and tests.

namespace {

// Rules this close (mm) are pieces of one printed line.
constexpr double SameLine = 0.05;

int backgroundUsage()
{
    QTextStream(stderr) << "usage: piaoju-cli background TEMPLATE SCAN [--out FILE]\n"
                           "  places the scanned paper form SCAN (PNG or JPEG) on the page of\n"
                           "  TEMPLATE by itself, embeds it and writes the template to FILE (default:\n"
                           "  back to TEMPLATE); prints the scan's pixel-to-page mapping and the\n"
                           "  form's rules as JSON\n";
    return 2;
}

// The distinct positions of the rules of one orientation, ascending: pieces of one line (a rule
// crossed by a box, two boxes side by side) give one position, their mean weighted by length.
QJsonArray positions(const QList<report::FormRule> &rules, Qt::Orientation orientation)
{
    QList<std::pair<double, double>> found; // position, length
    for (const report::FormRule &rule : rules)
        if (rule.orientation == orientation)
            found.append({rule.position, rule.to - rule.from});
    std::sort(found.begin(), found.end());
    QJsonArray array;
    for (qsizetype i = 0; i < found.size();) {
        double sum = 0, weight = 0;
        const double first = found[i].first;
        for (; i < found.size() && found[i].first - first <= SameLine; ++i) {
            sum += found[i].first * found[i].second;
            weight += found[i].second;
        }
        array.append(std::round(sum / weight * 1000) / 1000);
    }
    return array;
}

} // namespace

int runBackgroundCommand(const QStringList &arguments)
{
    QStringList paths;
    QString outPath;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--out") {
            if (i + 1 >= arguments.size())
                return backgroundUsage();
            outPath = arguments[++i];
        } else if (arguments[i].startsWith(u"--")) {
            return backgroundUsage();
        } else {
            paths.append(arguments[i]);
        }
    }
    if (paths.size() != 2)
        return backgroundUsage();
    const QString &templatePath = paths[0];
    const QString &scanPath = paths[1];
    if (outPath.isEmpty())
        outPath = templatePath;

    QTextStream err(stderr);
    try {
        requireInputFile(templatePath, QStringLiteral("TEMPLATE"), QStringLiteral("模板文件"));
        requireInputFile(scanPath, QStringLiteral("SCAN"), QStringLiteral("扫描图片"));
        // The template may be written back in place; a folder, device, FIFO or the scan may not.
        OutputPath::check(outPath, {scanPath});
        report::Report templateReport;
        report::loadTemplate(templateReport, templatePath);
        if (templateReport.pageCount() == 0)
            throw Error(QStringLiteral("模板 %1 没有页面。").arg(templatePath));
        QFile scanFile(scanPath);
        if (!scanFile.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("无法读取扫描图片 %1：%2").arg(scanPath, scanFile.errorString()));
        const QByteArray scanData = scanFile.readAll();

        report::Page &page = templateReport.page(0);
        const QImage scan = report::ScanImage::decode(scanData);
        const report::ScanRegistration::Result result = report::ScanRegistration::registerScan(
            scan, report::ScanImage::statedDpi(scanData), page.size());

        report::PageBackground background;
        report::ScanRegistration::place(result.pixelToPage, scan.size(), &background);
        const double dpi = 25.4 / std::sqrt(std::abs(result.pixelToPage.determinant()));
        background.imageData = report::ScanImage::forStorage(scanData, scan, dpi);
        background.rules = result.rules;
        page.background = background;
        report::saveTemplate(templateReport, outPath);

        const QTransform &t = result.pixelToPage;
        QJsonObject rules;
        rules.insert(u"horizontal"_qs, positions(result.rules, Qt::Horizontal));
        rules.insert(u"vertical"_qs, positions(result.rules, Qt::Vertical));
        QJsonObject answer;
        answer.insert(u"pixelToPage"_qs,
                      QJsonArray{t.m11(), t.m21(), t.dx(), t.m12(), t.m22(), t.dy()});
        answer.insert(u"rules"_qs, rules);
        QTextStream(stdout) << QJsonDocument(answer).toJson(QJsonDocument::Compact) << '\n';
        err << (result.method == report::ScanRegistration::Method::SheetEdges
                    ? QStringLiteral("按纸张边缘定位")
                    : QStringLiteral("按图片分辨率和表格线定位"))
            << QStringLiteral("，旋转 %1°，找到 %2 条表格线。")
                   .arg(background.rotation, 0, 'f', 2)
                   .arg(result.rules.size())
            << '\n';
        return 0;
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    }
}

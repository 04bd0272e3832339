#include "commands.h"
#include "commandline.h"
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
#include <optional>
#include <cmath>

// background TEMPLATE SCAN [--out FILE] [--turn DEGREES] [--mark PX,PY,X,Y --mark PX,PY,X,Y]:
// registers the scan of the paper form (by itself, or by two reference marks), embeds it as the
// first page's background and says how and where it lies, for scripts and tests. A scan it cannot
// place within the tolerance is refused with the cause and a non-zero exit.

namespace {

// Rules this close (mm) are pieces of one printed line.
constexpr double SameLine = 0.05;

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
    CommandLine command(
        QStringLiteral("background"),
        QStringLiteral("TEMPLATE SCAN [--out FILE] [--turn DEGREES]\n[--mark PX,PY,X,Y --mark PX,PY,X,Y]"),
        QStringLiteral("  places the scanned paper form SCAN (PNG, JPEG, TIFF or PDF) on the page of\n"
                       "  TEMPLATE, embeds it and writes the template to FILE (default: back to\n"
                       "  TEMPLATE); prints the method, any warnings, the scan's pixel-to-page\n"
                       "  mapping and the form's rules as JSON. Exits 1 when it cannot place\n"
                       "  the scan within 0.1 mm (sheet edges) or 0.3 mm, saying why.\n"));
    command.addPositionalArgument(QStringLiteral("TEMPLATE"), QStringLiteral("The report template."));
    command.addPositionalArgument(QStringLiteral("SCAN"), QStringLiteral("The scanned paper form."));
    command.addOption(QCommandLineOption(QStringLiteral("out"),
                                         QStringLiteral("The template to write (default: TEMPLATE)."),
                                         QStringLiteral("FILE")));
    command.addOption(QCommandLineOption(QStringLiteral("turn"),
                                         QStringLiteral("The scan is turned clockwise by 90, 180 or 270 degrees."),
                                         QStringLiteral("DEGREES")));
    command.addOption(QCommandLineOption(
        QStringLiteral("mark"),
        QStringLiteral("A reference mark: pixel PX,PY on the scan lies at X,Y mm on the sheet; two of "
                       "them place a scan whose place is unknown."),
        QStringLiteral("PX,PY,X,Y")));
    if (const std::optional<int> done = command.parse(arguments))
        return *done;
    std::optional<int> turns;
    if (command.isSet(QStringLiteral("turn"))) {
        bool ok = false;
        const int degrees = command.value(QStringLiteral("turn")).toInt(&ok);
        if (!ok || degrees < 0 || degrees >= 360 || degrees % 90 != 0)
            return command.usageError();
        turns = degrees / 90;
    }
    QList<report::ScanRegistration::Mark> marks;
    for (const QString &mark : command.values(QStringLiteral("mark"))) {
        const QStringList parts = mark.split(u',');
        double values[4] = {};
        bool ok = parts.size() == 4;
        for (int k = 0; ok && k < 4; ++k)
            values[k] = parts[k].trimmed().toDouble(&ok);
        if (!ok)
            return command.usageError();
        marks.append({QPointF(values[0], values[1]), QPointF(values[2], values[3])});
    }
    const QStringList paths = command.positionalArguments();
    if (paths.size() != 2 || (!marks.isEmpty() && marks.size() != 2) || (turns && !marks.isEmpty()))
        return command.usageError();
    const QString &templatePath = paths[0];
    const QString &scanPath = paths[1];
    QString outPath = command.value(QStringLiteral("out"));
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
        const report::ScanImage::Scan read = report::ScanImage::readFile(scanPath);
        for (const QString &note : read.notes)
            err << note << '\n';
        const QByteArray &scanData = read.fileData;

        report::Page &page = templateReport.page(0);
        const QImage &scan = read.image;
        // Marks are given in the file's own pixels; the image may have been read smaller.
        for (auto &mark : marks)
            mark.pixel = read.fileToImage.map(mark.pixel);
        const report::ScanRegistration::Result result = marks.isEmpty()
            ? report::ScanRegistration::registerScan(scan, read.dpi, page.size(), turns)
            : report::ScanRegistration::registerMarks(scan, read.dpi, marks[0], marks[1], page.size());

        report::PageBackground background;
        report::ScanRegistration::place(result.pixelToPage, scan.size(), &background);
        const double dpi = result.dpi();
        background.imageData = report::ScanImage::forStorage(scanData, scan, dpi);
        background.rules = result.rules;
        page.background = background;
        report::saveTemplate(templateReport, outPath);

        // In the file's own pixels, for scripts that know only the file.
        const QTransform t = read.fileToImage * result.pixelToPage;
        QJsonObject rules;
        rules.insert(u"horizontal"_qs, positions(result.rules, Qt::Horizontal));
        rules.insert(u"vertical"_qs, positions(result.rules, Qt::Vertical));
        QJsonObject answer;
        answer.insert(u"method"_qs, report::ScanRegistration::methodKey(result.method));
        answer.insert(u"warnings"_qs, QJsonArray::fromStringList(result.warnings));
        answer.insert(u"pixelToPage"_qs,
                      QJsonArray{t.m11(), t.m21(), t.dx(), t.m12(), t.m22(), t.dy()});
        answer.insert(u"rules"_qs, rules);
        QTextStream(stdout) << QJsonDocument(answer).toJson(QJsonDocument::Compact) << '\n';
        err << report::ScanRegistration::methodText(result.method)
            << QStringLiteral("定位，旋转 %1°，找到 %2 条表格线。")
                   .arg(background.rotation, 0, 'f', 2)
                   .arg(result.rules.size())
            << '\n';
        for (const QString &warning : result.warnings)
            err << QStringLiteral("注意：") << warning << '\n';
        return 0;
    } catch (const report::ScanRegistration::Refusal &refusal) {
        err << "error: " << refusal.message() << '\n';
        if (refusal.asksForMarks())
            err << QStringLiteral("两个参考点：--mark 像素X,像素Y,纸上X毫米,纸上Y毫米（给两次）") << '\n';
        return 1;
    } catch (const Error &error) {
        err << "error: " << error.message() << '\n';
        return 1;
    }
}

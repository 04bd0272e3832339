// Template load and save, of the default receipt template and of one with 500 objects, against
// baselines in the same run: the load against reading the same file and walking its XML with
// QXmlStreamReader (no model built), the save against writing the same bytes with QSaveFile
// (which syncs the file to the disk as the template save does).
//
// usage: bench_template [rounds] [folder]   (default 40 rounds, a temporary folder on the disk)

#include "benchsupport.h"

#include "report/band.h"
#include "report/defaulttemplate.h"
#include "report/page.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "report/templatewriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdlib>
#include <functional>

namespace {

// Counts the objects of every band on every page. measure uses it to check that a loaded template
// holds as many objects as the one saved.
int objectCount(const report::Report &report)
{
    int count = 0;
    for (const report::Page &page : report.pages())
        for (const report::Band &band : page.bands)
            count += int(band.objects.size());
    return count;
}

// The default template with text, line and rectangle objects added round the bands until it
// holds `objects` objects.
report::Report bigTemplate(int objects)
{
    report::Report report = report::defaultReceiptTemplate();
    QList<int> bandIds;
    for (const report::Band &band : report.pages().first().bands)
        bandIds.append(band.id);
    // Counting starts at the template's own objects, so nothing is added if it already holds
    // `objects`. For i = 23: x = 5 + 3 * 9 = 32, the text is a field reference (odd i), i % 5 == 3
    // makes it a Line, and it goes to band 23 % bandCount.
    for (int i = objectCount(report); i < objects; ++i) {
        report::ReportObject object = report::ReportObject::makeText(
            QStringLiteral("Memo%1").arg(i), QRectF(5 + (i % 20) * 9, 2, 8, 5),
            i % 2 ? QStringLiteral("[frxDBDataset1.\"项目\"] 第 %1 项").arg(i)
                  : QStringLiteral("固定文字 %1").arg(i));
        if (i % 5 == 3)
            object.type = report::ObjectType::Line;
        else if (i % 5 == 4)
            object.type = report::ObjectType::Rectangle;
        report.insertObject(bandIds.at(i % bandIds.size()), -1, object);
    }
    return report;
}

// One untimed call comes first, then `rounds` timed calls. main keeps rounds at 3 or more, so the
// median always has values.
double medianMs(int rounds, const std::function<void()> &work)
{
    work(); // warm
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const qint64 start = bench::monotonicNs();
        work();
        times.push_back(bench::msSince(start));
    }
    return bench::median(times);
}

void xmlWalk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    // The whole file is read into memory before parsing, so the baseline also includes the read.
    QXmlStreamReader xml(file.readAll());
    qsizetype attributes = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            attributes += xml.attributes().size();
    }
    // Counting attributes gives the walk a result to check. A parse error or an attribute-free
    // file ends the run.
    if (xml.hasError() || attributes == 0)
        std::exit(1);
}

void rawSave(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A short write
    // or a failed commit ends the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        std::exit(1);
}

void measure(const char *name, report::Report report, const QString &folder, int rounds)
{
    const QString path = folder + QStringLiteral("/printpf.fr3");
    const QString rawPath = folder + QStringLiteral("/raw.fr3");
    report::saveTemplate(report, path);
    // The bytes are serialised once here, so the raw-save rounds time only the file write and its
    // commit.
    const QByteArray bytes = report::TemplateWriter::toByteArray(report);

    report::Report loaded;
    // The same Report object is loaded into on every round. The loads and the XML walk read the
    // file written just above, before the save rounds rewrite it.
    const double load = medianMs(rounds, [&] { report::loadTemplate(loaded, path); });
    const double walk = medianMs(rounds, [&] { xmlWalk(path); });
    const double save = medianMs(rounds, [&] { report::saveTemplate(report, path); });
    const double raw = medianMs(rounds, [&] { rawSave(rawPath, bytes); });
    const double serialise = medianMs(rounds, [&] {
        if (report::TemplateWriter::toByteArray(report).isEmpty())
            std::exit(1);
    });
    // The object-count check on the last load comes after all timings, so it does not add to any
    // figure.
    if (objectCount(loaded) != objectCount(report))
        std::exit(1);
    std::printf("%s: %d objects, %lld bytes\n", name, objectCount(report),
                static_cast<long long>(bytes.size()));
    std::printf("  load %.3f ms against reading and walking its XML %.3f ms: %.2fx\n", load, walk,
                load / walk);
    std::printf("  save %.3f ms against writing the same bytes with QSaveFile %.3f ms: %.2fx "
                "(of which writing the XML in memory %.3f ms)\n",
                save, raw, save / raw, serialise);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives atoi 0, which std::max raises to 3.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    QTemporaryDir temporary(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                           + QStringLiteral("/piaoju-bench-XXXXXX")
                                     : QCoreApplication::applicationDirPath()
                                           + QStringLiteral("/piaoju-bench-XXXXXX"));
    if (!temporary.isValid())
        return 1;
    bench::printLoad();
    // Both templates use the same folder and file names, so the second measure overwrites the
    // first one's files.
    measure("default receipt template", report::defaultReceiptTemplate(), temporary.path(), rounds);
    measure("template with 500 objects", bigTemplate(500), temporary.path(), rounds);
    return 0;
}

// Start-up and memory of the piaoju program against a bare Qt program (bench_bare_window: one
// window, one table view) in the same run. Both are started as separate processes, alternately,
// under the offscreen platform with PIAOJU_BENCH_EXIT_AFTER_SHOW set: each prints the monotonic
// time of its first flushed paint and its peak resident size, then quits. Start-up is the time
// from just before the process is started to that paint (for piaoju: the receipt database
// opened, the entry reset and the grid fitted).
//
// Memory with the preview open comes from `bench_ui memory` (MainWindow with its report attached,
// one print command, peak resident size once the first page is painted, then 200 print-and-close
// cycles), against the same bare program's peak.
//
// usage: bench_startup [runs]   (default 20)

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

struct Run
{
    double startupMs = -1;
    long hwmKb = -1;
};

QProcessEnvironment benchEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PIAOJU_BENCH_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home); // preferences written by the runs stay out of ~
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    return env;
}

Run startOnce(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = bench::monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s did not finish cleanly\n", qPrintable(program));
        std::exit(1);
    }
    Run run;
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "shown")
            run.startupMs = double(words[i + 1].toLongLong() - start) / 1e6;
        else if (words[i] == "hwm")
            run.hwmKb = words[i + 1].toLong();
    }
    if (run.startupMs < 0) {
        std::fprintf(stderr, "%s printed no start-up time\n", qPrintable(program));
        std::exit(1);
    }
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QString bin = QCoreApplication::applicationDirPath() + u'/';
    QTemporaryDir home;
    const QProcessEnvironment env = benchEnvironment(home.path());
    bench::printLoad();

    // One unmeasured start of each fills the page cache and creates printdb.mdb.
    startOnce(bin + QStringLiteral("piaoju"), {}, env);
    startOnce(bin + QStringLiteral("bench_bare_window"), {}, env);

    std::vector<double> piaoju, bare;
    std::vector<double> piaojuHwm, bareHwm;
    for (int i = 0; i < runs; ++i) {
        const Run p = startOnce(bin + QStringLiteral("piaoju"), {}, env);
        const Run b = startOnce(bin + QStringLiteral("bench_bare_window"), {}, env);
        piaoju.push_back(p.startupMs);
        bare.push_back(b.startupMs);
        piaojuHwm.push_back(double(p.hwmKb));
        bareHwm.push_back(double(b.hwmKb));
    }
    const double ratio = bench::median(piaoju) / bench::median(bare);
    std::printf("start-up to first paint, %d runs each (median / min / worst):\n", runs);
    std::printf("  piaoju            %7.1f / %7.1f / %7.1f ms\n", bench::median(piaoju),
                *std::min_element(piaoju.begin(), piaoju.end()), bench::worst(piaoju));
    std::printf("  bare window+table %7.1f / %7.1f / %7.1f ms\n", bench::median(bare),
                *std::min_element(bare.begin(), bare.end()), bench::worst(bare));
    std::printf("  ratio of medians  %.2fx (aim: at most 1.3x)\n", ratio);
    std::printf("peak resident size at first paint: piaoju %.0f kB, bare %.0f kB (%.2fx)\n",
                bench::median(piaojuHwm), bench::median(bareHwm),
                bench::median(piaojuHwm) / bench::median(bareHwm));

    // The preview's memory: one run of bench_ui memory, which prints "hwm K" and the RSS after
    // its print-and-close cycles.
    QProcess memory;
    QProcessEnvironment memoryEnv = env;
    memoryEnv.remove(QStringLiteral("PIAOJU_BENCH_EXIT_AFTER_SHOW"));
    memory.setProcessEnvironment(memoryEnv);
    memory.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    memory.start(bin + QStringLiteral("bench_ui"), {QStringLiteral("memory")});
    if (!memory.waitForFinished(600000) || memory.exitCode() != 0) {
        std::fprintf(stderr, "bench_ui memory did not finish cleanly\n");
        return 1;
    }
    const QByteArray output = memory.readAllStandardOutput();
    std::fputs(output.constData(), stdout);
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("preview hwm ")) {
            const double hwm = line.mid(12).trimmed().toDouble();
            std::printf("peak resident size with the preview open: %.0f kB against the bare "
                        "program's %.0f kB: %.2fx (aim: at most 1.5x)\n",
                        hwm, bench::median(bareHwm), hwm / bench::median(bareHwm));
        }
    }
    return 0;
}

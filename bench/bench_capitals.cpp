// AmountToCapitals conversions per second on 100,000 amounts, against the floor of any such
// conversion in the same run: reading the amount text (strtold) and writing its figures
// (snprintf "%.15Lg"). bench_capitals --write FILE also writes the amounts, one a line, for
// bench/capitals_js.sh.

#include "core/capitals.h"
#include "core/numbertext.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Wall-clock seconds of one call of work, measured with the monotonic steady_clock.
template <typename Work>
double secondsFor(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    constexpr int Count = 100000;
    // A fixed seed makes every run, and every file written by --write, hold the same 100,000
    // amounts.
    std::mt19937_64 random(42);
    // Amounts in fen from 0 to 99,999,999,999,999, so after the division by 100 they reach
    // 999,999,999,999.99.
    std::uniform_int_distribution<long long> fen(0, 99999999999999LL);
    QStringList amounts;
    for (int i = 0; i < Count; ++i)
        amounts << NumberText::format(fen(random) / 100.0L, u'.');

    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        file.write(amounts.join(u'\n').toLatin1() + '\n');
    }

    // Each figure is the fastest of seven rounds, with the floor and the conversion alternating in
    // every round.
    double best = 1e9, bestFloor = 1e9;
    // Output lengths are summed into sink and decide the exit status, so the results of neither
    // loop go unused.
    std::size_t sink = 0;
    for (int round = 0; round < 7; ++round) {
        bestFloor = std::min(bestFloor, secondsFor([&] {
            char text[64], figures[64];
            for (const QString &amount : std::as_const(amounts)) {
                // At most 63 characters are copied, so the terminator still fits the 64-byte
                // buffer.
                const qsizetype n = std::min<qsizetype>(amount.size(), sizeof text - 1);
                for (qsizetype i = 0; i < n; ++i)
                    text[i] = char(amount[i].unicode());
                text[n] = 0;
                const long double value = std::strtold(text, nullptr);
                sink += std::size_t(std::snprintf(figures, sizeof figures, "%.15Lg", value));
            }
        }));
        best = std::min(best, secondsFor([&] {
            for (const QString &amount : std::as_const(amounts))
                sink += std::size_t(AmountToCapitals(amount).size());
        }));
    }
    std::printf("AmountToCapitals: %.0f conversions/s\n", Count / best);
    std::printf("floor, strtold + snprintf(\"%%.15Lg\"): %.0f conversions/s\n", Count / bestFloor);
    // Slower over faster: for example, 0.013 s against 0.010 s gives 1.30x.
    std::printf("cost ratio to the floor: %.2fx (aim: at most 1.3x)\n", best / bestFloor);
    return sink == 0;
}

// AmountToCapitals conversions per second, against formatting the same values with
// snprintf("%.15Lg") in the same run.

#include "core/capitals.h"
#include "core/numbertext.h"

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

template <typename Work>
double secondsFor(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    std::mt19937_64 random(42);
    std::uniform_int_distribution<long long> fen(0, 99999999999999LL);
    QStringList amounts;
    std::vector<long double> values;
    for (int i = 0; i < 200000; ++i) {
        const long double value = fen(random) / 100.0L;
        values.push_back(value);
        amounts << NumberText::format(value, u'.');
    }

    double best = 1e9, bestBaseline = 1e9;
    std::size_t sink = 0;
    for (int round = 0; round < 5; ++round) {
        bestBaseline = std::min(bestBaseline, secondsFor([&] {
            char buffer[64];
            for (long double value : values)
                sink += std::size_t(std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
        }));
        best = std::min(best, secondsFor([&] {
            for (const QString &amount : amounts)
                sink += std::size_t(AmountToCapitals(amount).size());
        }));
    }
    const double n = double(values.size());
    std::printf("AmountToCapitals: %.0f conversions/s\n", n / best);
    std::printf("snprintf(\"%%.15Lg\") baseline: %.0f conversions/s\n", n / bestBaseline);
    std::printf("cost ratio to baseline: %.2fx (aim: at most 3x)\n", best / bestBaseline);
    return sink == 0;
}

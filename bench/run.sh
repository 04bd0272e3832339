#!/bin/sh
# Builds the Release benchmarks into build-bench/ and runs them all; every figure is printed with
# its baseline measured in the same run. The machine is shared: the load average is printed first
# by each benchmark, and ratios and callgrind counts hold better than milliseconds.
#
#   bench/run.sh            all benchmarks
#   bench/run.sh callgrind  also the instruction counts (needs valgrind)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PIAOJU_BENCH_BUILD:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target piaoju bench_capitals bench_store bench_report \
    bench_bare_window bench_ui bench_startup bench_template bench_prepare
bin=$build/bin
export QT_QPA_PLATFORM=offscreen

echo "== start-up and memory (bench_startup) =="; "$bin/bench_startup" 20
echo "== cursor move in the item grid (bench_ui cursor) =="; "$bin/bench_ui" cursor 1000
echo "== print command (bench_ui print) =="; "$bin/bench_ui" print 30
echo "== template load and save (bench_template) =="; "$bin/bench_template" 40
echo "== report engine (bench_report) =="; "$bin/bench_report"
echo "== receipt store (bench_store) =="; "$bin/bench_store"
echo "== amount in capitals against the floor and nzh (bench_capitals, capitals_js.sh) =="
"$root/bench/capitals_js.sh" "$bin"

if [ "${1:-}" = callgrind ]; then
    "$root/bench/callgrind.sh" "$bin"
fi

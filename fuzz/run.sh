#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz/ and runs each for the given number of
# seconds (default 30) on a copy of its committed seed corpus. Exits non-zero on the first finding.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPIAOJU_FUZZ=ON -DPIAOJU_SANITIZE=ON -DPIAOJU_BUILD_TESTS=OFF -DPIAOJU_BUILD_BENCH=OFF >/dev/null
fi
targets=$(sed -n 's/^piaoju_add_fuzzer(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build "$build" --target $targets
for target in $targets; do
    name=${target#fuzz_}
    work="$build/fuzz/corpus-$name"
    mkdir -p "$work" "$build/fuzz/artifacts"
    cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
    echo "== $target: $seconds s"
    log="$build/fuzz/$name.log"
    if ! QT_QPA_PLATFORM=offscreen "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 \
        -artifact_prefix="$build/fuzz/artifacts/$name-" "$work" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "$target found a failure; the input is in $build/fuzz/artifacts/"
        exit 1
    fi
    grep -E '^(#[0-9]+ +DONE|Done)' "$log" | tail -n 1 || tail -n 1 "$log"
done

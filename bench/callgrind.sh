#!/bin/sh
# Instruction counts (valgrind --tool=callgrind), which hold on a busy machine where milliseconds
# do not. Usage: bench/callgrind.sh BIN_DIR   (bench/run.sh callgrind calls it)
set -eu
bin=${1:?usage: callgrind.sh BIN_DIR}
out=${TMPDIR:-/tmp}/piaoju-callgrind
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
count() { # file: total instructions collected
    callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

echo "== instructions: start-up to the first paint (whole process) =="
for program in piaoju bench_bare_window; do
    PIAOJU_BENCH_EXIT_AFTER_SHOW=1 valgrind -q --tool=callgrind \
        --callgrind-out-file="$out/start.$program" "$bin/$program" >/dev/null 2>&1
    echo "$program: $(count "$out/start.$program")"
done

echo "== instructions: print command, 1 warm-up + 5 clicks on disk and 1 + 5 on /dev/shm =="
PIAOJU_BENCH_QUIET=1 valgrind -q --tool=callgrind --toggle-collect='MainWindow::print()' \
    --callgrind-out-file="$out/print" "$bin/bench_ui" print 5 >/dev/null 2>&1
echo "12 clicks: $(count "$out/print")"

echo "== instructions: one layout run of the default receipt (should grow linearly) =="
for rows in 1000 10000; do
    valgrind -q --tool=callgrind --toggle-collect='report::LayoutEngine::prepare()' \
        --callgrind-out-file="$out/prepare.$rows" "$bin/bench_prepare" "$rows" >/dev/null 2>&1
    total=$(count "$out/prepare.$rows")
    echo "$rows rows: $total ($((total / rows)) per row)"
done
echo "== instructions: item rows to PDF (should grow linearly) =="
previous=
for rows in 2000 5000; do
    valgrind -q --tool=callgrind --toggle-collect='report::ReportExport::toPdf*' \
        --callgrind-out-file="$out/pdf.$rows" "$bin/bench_prepare" "$rows" --pdf "$out/rows.pdf" \
        >/dev/null 2>&1
    total=$(count "$out/pdf.$rows")
    echo "$rows rows to PDF: $total"
    [ -n "$previous" ] && echo "  per added row: $(( (total - previous) / 3000 ))"
    previous=$total
done

echo "== instructions: one receipt JSON to PDF (render --json, whole process) =="
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$out/json.mdb"
valgrind -q --tool=callgrind --callgrind-out-file="$out/json" "$bin/piaoju-cli" render \
    --json "$here/receipt.json" --db "$out/json.mdb" --out "$out/json.pdf" >/dev/null 2>&1
echo "render --json: $(count "$out/json")"

echo "profiles in $out (callgrind_annotate --inclusive=yes FILE)"

#!/bin/sh
# The whole JSON -> PDF path of one receipt (piaoju-cli render --json: store, template, layout,
# PDF) against a spreadsheet's headless PDF conversion of the same receipt (bench/receipt.fods,
# a flat ODF spreadsheet with the same header, items, formulas and total), both measured in this
# run: wall time of whole processes, fastest of 7 for ours and of 3 warm conversions for the
# spreadsheet (its profile is made by one untimed run first). Skipped without libreoffice.
# Usage: bench/pdf_vs_spreadsheet.sh BIN_DIR
set -eu
bin=${1:?usage: pdf_vs_spreadsheet.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
office=$(command -v libreoffice || command -v soffice || true)
if [ -z "$office" ]; then
    echo "skipped: libreoffice is not installed (apt-get install libreoffice-calc-nogui)"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
now() { date +%s%N; }
fastest() { # runs the command N times, prints the fastest wall time in ms
    runs=$1; shift
    best=
    i=0
    while [ $i -lt "$runs" ]; do
        start=$(now)
        "$@" >/dev/null 2>&1
        ms=$(( ($(now) - start) / 1000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
        i=$((i + 1))
    done
    echo "$best"
}
ours=$(fastest 7 "$bin/piaoju-cli" render --json "$here/receipt.json" --db "$work/printdb.mdb" \
    --out "$work/ours.pdf")
test -s "$work/ours.pdf"
# The same path as two processes, store then render, as it had to be done before --json.
twostep=$(fastest 7 sh -c '"$1" store "$2" < "$3" && "$1" render --db "$2" --out "$4"' sh \
    "$bin/piaoju-cli" "$work/printdb.mdb" "$here/receipt.json" "$work/twostep.pdf")
test -s "$work/twostep.pdf"
profile="-env:UserInstallation=file://$work/office-profile"
"$office" --headless "$profile" --convert-to pdf --outdir "$work" "$here/receipt.fods" >/dev/null 2>&1
theirs=$(fastest 3 "$office" --headless "$profile" --convert-to pdf --outdir "$work" \
    "$here/receipt.fods")
test -s "$work/receipt.pdf"
awk -v a="$ours" -v b="$theirs" -v c="$twostep" 'BEGIN {
    printf "piaoju-cli render --json (store + render to PDF): %.1f ms\n", a / 1000
    printf "piaoju-cli store, then piaoju-cli render: %.1f ms\n", c / 1000
    printf "spreadsheet headless conversion to PDF: %.1f ms\n", b / 1000
    printf "ratio: %.0fx faster (aim: at least 100x)\n", b / a }'

#!/bin/sh
# 1,000 receipts to one PDF: piaoju-cli batch from a CSV, against one render --json run per
# receipt (store, template, layout, PDF each time) joined with pdfunite, both measured in this
# run. The render side runs a sample of SAMPLE receipts (default 100) and is scaled to 1,000;
# pdfunite joins the sample's files and is scaled the same way. Also: the PDF's size per receipt
# at 100 and at 1,000 receipts (it must grow by the receipt's text, not by a font per receipt)
# and the batch's peak memory at both sizes.
# Usage: bench/batch_vs_render.sh BIN_DIR [SAMPLE]
set -eu
bin=${1:?usage: batch_vs_render.sh BIN_DIR [SAMPLE]}
sample=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
template="$here/../resources/printpf.fr3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
now() { date +%s%N; }

# Receipt r has r % 4 + 1 lines; the same receipts as CSV rows and as one JSON file each.
make_receipts() { # count csv jsondir
    count=$1 csv=$2 dir=$3
    mkdir -p "$dir"
    echo "开票时间,发票号码,顾客名称,地址,项目,单位,数量,单价" > "$csv"
    r=0
    while [ $r -lt "$count" ]; do
        n=$((r % 4 + 1))
        number=$(printf '%06d' $((100000 + r)))
        items=
        l=0
        while [ $l -lt $n ]; do
            echo "2026-12-13,$number,客户$r 有限公司,北京市海淀区中关村大街$r 号,项目$l,个,$((l + 1)),$((r % 97 + 1)).5" >> "$csv"
            items="$items${items:+,}{\"项目\":\"项目$l\",\"单位\":\"个\",\"数量\":\"$((l + 1))\",\"单价\":\"$((r % 97 + 1)).5\"}"
            l=$((l + 1))
        done
        echo "{\"开票时间\":\"2026-12-13\",\"发票号码\":\"$number\",\"顾客名称\":\"客户$r 有限公司\",\"地址\":\"北京市海淀区中关村大街$r 号\",\"items\":[$items]}" > "$dir/$number.json"
        r=$((r + 1))
    done
}

make_receipts 1000 "$work/1000.csv" "$work/json"
head -n "$(awk 'NR > 1 { split($0, f, ","); if (f[2] >= 100100) { print NR - 1; exit } }' "$work/1000.csv")" "$work/1000.csv" > "$work/100.csv"

peak_kb() { # command...: its peak resident size in kB
    /usr/bin/time -f '%M' "$@" 2> "$work/time.txt" > /dev/null || true
    tail -n 1 "$work/time.txt"
}

start=$(now)
"$bin/piaoju-cli" batch "$work/1000.csv" --template "$template" --db "$work/b.mdb" --out "$work/batch.pdf" > /dev/null 2>&1
batch_ms=$(( ($(now) - start) / 1000000 ))
batch_kb=$(stat -c %s "$work/batch.pdf")

rm -f "$work/b100.mdb" "$work/journal.db"
"$bin/piaoju-cli" batch "$work/100.csv" --template "$template" --db "$work/b100.mdb" --out "$work/batch100.pdf" > /dev/null 2>&1
small_kb=$(stat -c %s "$work/batch100.pdf")
mem_small=$(peak_kb "$bin/piaoju-cli" batch "$work/100.csv" --template "$template" --db "$work/m100.mdb" --out "$work/m100.pdf")
mem_large=$(peak_kb "$bin/piaoju-cli" batch "$work/1000.csv" --template "$template" --db "$work/m1000.mdb" --out "$work/m1000.pdf")

i=0
start=$(now)
for json in $(ls "$work/json" | head -n "$sample"); do
    "$bin/piaoju-cli" render --json "$work/json/$json" --db "$work/r.mdb" --template "$template" --out "$work/r-$i.pdf" > /dev/null 2>&1
    i=$((i + 1))
done
render_ms=$(( ($(now) - start) / 1000000 ))
unite_ms=0
render_size=0
if command -v pdfunite > /dev/null; then
    files=$(i=0; while [ $i -lt "$sample" ]; do printf '%s ' "$work/r-$i.pdf"; i=$((i + 1)); done)
    start=$(now)
    # shellcheck disable=SC2086
    pdfunite $files "$work/united.pdf"
    unite_ms=$(( ($(now) - start) / 1000000 ))
    render_size=$(stat -c %s "$work/united.pdf")
fi
scaled=$(( (render_ms + unite_ms) * 1000 / sample ))

echo "batch:  1000 receipts from CSV to one PDF in ${batch_ms} ms, PDF $((batch_kb / 1024)) KB"
echo "render: ${sample} runs of render --json in ${render_ms} ms + pdfunite ${unite_ms} ms," \
     "scaled to 1000: ${scaled} ms; joined PDF of ${sample}: $((render_size / 1024)) KB" \
     "(scaled $((render_size * 1000 / sample / 1024)) KB)"
echo "ratio:  render / batch = $(awk "BEGIN { printf \"%.1f\", $scaled / $batch_ms }")"
echo "PDF:    100 receipts $((small_kb / 1024)) KB, 1000 receipts $((batch_kb / 1024)) KB:" \
     "$(( (batch_kb - small_kb) / 900 )) bytes per further receipt"
echo "memory: peak ${mem_small} kB at 100 receipts, ${mem_large} kB at 1000"

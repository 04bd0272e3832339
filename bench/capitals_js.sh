#!/bin/sh
# AmountToCapitals against a popular JavaScript converter, nzh (nzh/cn toMoney: 数字转中文, 大写,
# 金额), on the same 100,000 amounts, both in process, fastest of 7 rounds each. The package is
# installed into a temporary folder; without node and npm (or the npm registry) this is skipped.
# Usage: bench/capitals_js.sh BIN_DIR
set -eu
bin=${1:?usage: capitals_js.sh BIN_DIR}
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "skipped: node and npm are needed for the JavaScript converter"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && npm install --silent --no-audit --no-fund --no-save nzh@1.0.14 >/dev/null 2>&1); then
    echo "skipped: npm could not install nzh"
    exit 0
fi
"$bin/bench_capitals" --write "$work/amounts.txt" > "$work/ours.txt"
cat "$work/ours.txt"
ours=$(awk '/^AmountToCapitals:/ { print $2 }' "$work/ours.txt")
cat > "$work/run.js" <<'JS'
const nzh = require('nzh/cn');
const fs = require('fs');
const amounts = fs.readFileSync(process.argv[2], 'latin1').split('\n').filter(s => s.length > 0);
let best = Infinity, sink = 0;
for (let round = 0; round < 7; ++round) {
    const start = process.hrtime.bigint();
    for (const amount of amounts)
        sink += nzh.toMoney(amount, {outSymbol: false}).length;
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
console.log(`nzh toMoney (node ${process.version}): ${Math.round(amounts.length / best)} conversions/s` +
            (sink > 0 ? '' : ' (no output)'));
JS
node "$work/run.js" "$work/amounts.txt" > "$work/theirs.txt"
cat "$work/theirs.txt"
theirs=$(awk '{ print $(NF-1) }' "$work/theirs.txt")
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "AmountToCapitals / nzh: %.1fx faster (aim: at least 20x)\n", a / b }'

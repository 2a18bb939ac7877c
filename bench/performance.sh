#!/usr/bin/env bash
# The performance table of docs/performance.md, measured here: the export's tight loop over 3000
# random shots, `veldra batch` over the same shots on one job (the whole process) and over
# 10 000 on 1, 8 and every core's jobs, and, given a built site (scripts/web.sh build DIR), the
# WebAssembly module's shots one by one and the bag's flights one by one and together. Pinned
# where one core is timed; medians of the rounds, as the machine may be shared. The table is
# printed and written into the document between its two marker lines (VELDRA_PERFORMANCE_DOC
# names another document; empty, nothing is written), so the figures live in one place.
#   bench/performance.sh [build dir] [core] [rounds] [site dir]
set -eu
build=${1:-build}
core=${2:-0}
rounds=${3:-7}
site=${4:-}
bench="$build/bench/veldra_bench"
veldra="$build/cli/veldra"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-random-shots "$work/shots.csv"
{ cat "$work/shots.csv"; for _ in 1 2 3; do tail -n +2 "$work/shots.csv"; done; } | head -n 10001 >"$work/shots-10000.csv"
jobs=$(nproc)
doc=${VELDRA_PERFORMANCE_DOC-$(cd "$(dirname "$0")/.." && pwd)/docs/performance.md}
begin='<!-- bench/performance.sh writes the table below; edit the script, not the table -->'
end='<!-- end of bench/performance.sh table -->'
if [[ -n "$doc" ]] && { ! grep -qxF "$begin" "$doc" || ! grep -qxF "$end" "$doc"; }; then
  echo "performance.sh: $doc lacks the marker lines the table goes between" >&2
  exit 1
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # the wall time of a command, s
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v d=$((end - start)) 'BEGIN { printf "%.4f\n", d / 1e9 }'
}
for ((r = 0; r < rounds; ++r)); do
  taskset -c "$core" "$bench" --time-export-loop 1 >>"$work/export"
  seconds taskset -c "$core" "$veldra" batch --jobs 1 --progress never -o "$work/out.csv" "$work/shots.csv" >>"$work/batch-3000"
  seconds taskset -c "$core" "$veldra" batch --jobs 1 --progress never -o "$work/out.csv" "$work/shots-10000.csv" >>"$work/batch-1"
  seconds "$veldra" batch --jobs 8 --progress never -o "$work/out.csv" "$work/shots-10000.csv" >>"$work/batch-8"
  seconds "$veldra" batch --jobs "$jobs" --progress never -o "$work/out.csv" "$work/shots-10000.csv" >>"$work/batch-all"
done
{
e=$(median <"$work/export")
b=$(median <"$work/batch-3000")
echo "| | median of $rounds rounds |"
echo "|---|---|"
awk -v e="$e" -v b="$b" 'BEGIN {
  printf "| export, one call per shot (3000 random shots, tight loop) | %.3f s, %.0f µs per shot |\n", e, e * 1e6 / 3000
  printf "| `veldra batch --jobs 1`, the same 3000 shots (whole process) | %.3f s, %.0f µs per shot: %.3f of the export'"'"'s loop |\n", b, b * 1e6 / 3000, b / e
}'
b1=$(median <"$work/batch-1")
b8=$(median <"$work/batch-8")
ball=$(median <"$work/batch-all")
awk -v b1="$b1" -v b8="$b8" -v ball="$ball" -v jobs="$jobs" 'BEGIN {
  printf "| `veldra batch`, 10 000 shots, 1 job | %.2f s |\n", b1
  printf "| the same on 8 jobs | %.2f s (%.1f×) |\n", b8, b1 / b8
  printf "| the same on %d jobs | %.2f s (%.1f×) |\n", jobs, ball, b1 / ball
}'
if [[ -n "$site" ]]; then
  node --no-experimental-fetch - "$site" "$work/shots.csv" "$rounds" <<'JS'
"use strict";
const fs = require("fs"), path = require("path");
const [site, shotsPath, rounds] = process.argv.slice(2);
const createVeldra = require(path.resolve(site, "veldra-core.js"));
const {wrapVeldra} = require(path.resolve(site, "veldra.js"));
(async () => {
  const m = wrapVeldra(await createVeldra());
  const shots = fs.readFileSync(shotsPath, "utf8").trim().split("\n").slice(1).map((line) => {
    const v = line.split(",").map(Number);
    return {speed: v[0], vla: v[1], hla: v[2], spin: v[3], axis: v[4], windSpeed: v[5], windDir: v[6],
            altitude: v[7], temp: v[8], humidity: 40};
  });
  const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const n = s.length;
                           return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };
  const time = (f) => { const t0 = process.hrtime.bigint(); f(); return Number(process.hrtime.bigint() - t0) / 1e6; };
  const one = [], bagAlone = [], bagTogether = [];
  const bag = shots.slice(0, 12);
  for (let r = 0; r < Number(rounds); ++r) {
    one.push(time(() => { for (const s of shots) m.shot(s); }) / shots.length);
    bagAlone.push(time(() => { for (let k = 0; k < 20; ++k) for (const s of bag) m.shot(s); }) / 20);
    bagTogether.push(time(() => { for (let k = 0; k < 20; ++k) m.flights(bag); }) / 20);
  }
  console.log(`| WebAssembly (Node), one shot with its block | ${median(one).toFixed(3)} ms |`);
  console.log(`| WebAssembly, 12 shots one by one, with blocks | ${median(bagAlone).toFixed(2)} ms |`);
  console.log(`| WebAssembly, the same 12 together (\`flights\`, blocks) | ${median(bagTogether).toFixed(2)} ms |`);
})();
JS
fi
} >"$work/table.md"
cat "$work/table.md"
if [[ -n "$doc" ]]; then
  { echo "Measured $(date -u +%Y-%m-%d) at commit $(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo unknown)" \
         "on $jobs cores, export and one-job batch pinned to core $core; medians of $rounds rounds$([[ -n "$site" ]] || echo ', no site given: no WebAssembly rows')."
    echo
    cat "$work/table.md"; } >"$work/generated.md"
  # The document up to its first marker, the new table, the document from its last marker on.
  awk -v begin="$begin" -v end="$end" -v table="$work/generated.md" '
    $0 == begin { print; while ((getline line < table) > 0) print line; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$doc" >"$work/doc.md"
  cp "$work/doc.md" "$doc"
  echo "performance.sh: the table written into $doc"
fi

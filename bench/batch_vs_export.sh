#!/usr/bin/env bash
# `veldra batch --jobs 1` over 3000 random shots (the whole process: start, parse, flights,
# output) against the export's tight loop over the same flights, both pinned to one core and
# timed in turn; medians (and bests) of the rounds, as the machine may be busy. Every carry,
# apex and landing lateral batch prints must be the export block's float.
# Usage: bench/batch_vs_export.sh [build dir] [core] [rounds]
set -eu
build=${1:-build}
core=${2:-0}
rounds=${3:-9}
bench="$build/bench/veldra_bench"
veldra="$build/cli/veldra"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-random-shots "$work/shots.csv"
"$bench" --write-export-summaries "$work/export.csv"

for ((r = 0; r < rounds; ++r)); do
  e=$(taskset -c "$core" "$bench" --time-export-loop 1)
  start=$(date +%s%N)
  taskset -c "$core" "$veldra" batch --jobs 1 --progress never -o "$work/out.csv" "$work/shots.csv"
  end=$(date +%s%N)
  echo "$e $(((end - start) / 1000))" >>"$work/times"
done
python3 - "$work/out.csv" "$work/export.csv" "$work/times" "$rounds" "$core" <<'PY'
import csv, statistics, struct, sys
out, export, times, rounds, core = sys.argv[1:]
f32 = lambda text: struct.unpack("f", struct.pack("f", float(text)))[0]
batch_rows = list(csv.DictReader(open(out)))
export_rows = list(csv.DictReader(open(export)))
assert len(batch_rows) == len(export_rows), (len(batch_rows), len(export_rows))
differ = [(i, k) for i, (b, e) in enumerate(zip(batch_rows, export_rows))
          for k in ("carry_yd", "apex_yd", "landing_lateral_yd") if f32(b[k]) != f32(e[k])]
e = [float(line.split()[0]) for line in open(times)]
b = [int(line.split()[1]) / 1e6 for line in open(times)]
n = len(batch_rows)
print(f"batch --jobs 1: {statistics.median(b):.3f} s for {n} shots ({statistics.median(b) * 1e6 / n:.1f} us per shot); "
      f"export loop: {statistics.median(e):.3f} s ({statistics.median(e) * 1e6 / n:.1f} us per shot); "
      f"batch / export = {statistics.median(b) / statistics.median(e):.3f} "
      f"(medians of {rounds} rounds in turn, core {core}; best {min(b):.3f} s and {min(e):.3f} s)")
print(f"carry, apex and landing lateral: {3 * n - len(differ)} of {3 * n} the export block's"
      + ("" if not differ else f"; first differing: row {differ[0][0] + 2} {differ[0][1]}"))
sys.exit(1 if differ else 0)
PY

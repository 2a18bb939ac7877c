#!/usr/bin/env bash
# `veldra batch --jobs 1` over 3000 random shots (the whole process: start, parse, flights,
# output) against the export's tight loop over the same flights, both pinned to one core and
# timed in turn, best of the rounds. Usage: bench/batch_vs_export.sh [build dir] [core] [rounds]
set -eu
build=${1:-build}
core=${2:-0}
rounds=${3:-10}
bench="$build/bench/veldra_bench"
veldra="$build/cli/veldra"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-random-shots "$work/shots.csv"

for ((r = 0; r < rounds; ++r)); do
  e=$(taskset -c "$core" "$bench" --time-export-loop 1)
  start=$(date +%s%N)
  taskset -c "$core" "$veldra" batch --jobs 1 --progress never -o "$work/out.csv" "$work/shots.csv"
  end=$(date +%s%N)
  echo "$e $(((end - start) / 1000))" >>"$work/times"
done
rows=$(($(wc -l <"$work/out.csv") - 1))
awk -v rows="$rows" -v rounds="$rounds" -v core="$core" '
  NR == 1 || $1 < e { e = $1 }
  NR == 1 || $2 / 1e6 < b { b = $2 / 1e6 }
  END {
    printf "batch --jobs 1: %.3f s for %d shots (%.1f us per shot); export loop: %.3f s " \
           "(%.1f us per shot); batch / export = %.3f (best of %d rounds in turn, core %s)\n",
           b, rows, b * 1e6 / rows, e, e * 1e6 / rows, b / e, rounds, core
  }' "$work/times"

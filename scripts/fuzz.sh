#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan; the fuzz preset) and runs them all at
# once, the processes shared out among them, each on a copy of its seed corpus for the given
# time; any finding fails the run and leaves its input in the build folder.
#   scripts/fuzz.sh [seconds]      default 60: every target runs 60 s, the whole run takes 60 s
#   VELDRA_FUZZ_JOBS=N             processes in all (default: the cores, at most 8)
#   VELDRA_FUZZ_TARGETS="a b"      a subset of: exports shot-csv column-map surface-file ground table
# A long campaign: VELDRA_FUZZ_JOBS=8 scripts/fuzz.sh 3600
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${VELDRA_FUZZ_DIR:-$root/build-fuzz}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: SKIPPED: clang++ not found (install clang and libclang-rt-14-dev)"; exit 0
fi

# name: program, seed corpus, dictionary, longest input
declare -A program=([exports]=veldra_fuzz [shot-csv]=veldra_fuzz_shot_csv [column-map]=veldra_fuzz_column_map
                    [surface-file]=veldra_fuzz_surface_file [ground]=veldra_fuzz_ground
                    [table]=veldra_fuzz_table)
declare -A corpus=([exports]=corpus [shot-csv]=corpus-shot-csv [column-map]=corpus-column-map
                   [surface-file]=corpus-surface-file [ground]=corpus-ground [table]=corpus-table)
declare -A dictionary=([shot-csv]=shot_csv.dict [column-map]=column_map.dict [surface-file]=surface_file.dict [table]=table.dict)
declare -A longest=([exports]=4096 [shot-csv]=16384 [column-map]=16384 [surface-file]=8192 [ground]=128 [table]=16384)
targets=${VELDRA_FUZZ_TARGETS:-exports shot-csv column-map surface-file ground table}

programs=()
for t in $targets; do
  [[ -n ${program[$t]:-} ]] || { echo "fuzz.sh: unknown target '$t'"; exit 2; }
  programs+=("${program[$t]}")
done
cmake -S "$root" -B "$out" --preset fuzz >/dev/null
cmake --build "$out" --target "${programs[@]}" -j"$(nproc)" >/dev/null

jobs=${VELDRA_FUZZ_JOBS:-$(nproc)}
[[ -z ${VELDRA_FUZZ_JOBS:-} && $jobs -gt 8 ]] && jobs=8
count=$(wc -w <<<"$targets")
share=$(( jobs / count )); [[ $share -lt 1 ]] && share=1

pids=()
for t in $targets; do
  work="$out/fuzz-$t"
  rm -rf "$work" && mkdir -p "$work/corpus"
  cp "$root/tests/fuzz/${corpus[$t]}"/* "$work/corpus/"
  args=(-fork="$share" -max_total_time="$seconds" -timeout=10 -max_len="${longest[$t]}"
        -artifact_prefix="$work/")
  [[ -n ${dictionary[$t]:-} ]] && args+=(-dict="$root/tests/fuzz/${dictionary[$t]}")
  (cd "$work" && exec "$out/tests/fuzz/${program[$t]}" "${args[@]}" corpus 2> "$work/fuzz.log") &
  pids+=($!)
done

failed=0 total=0 i=0
for t in $targets; do
  work="$out/fuzz-$t"
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "fuzz.sh: $t: FINDING (log: $work/fuzz.log, input: $work/crash-* or leak-*/timeout-*)"
    tail -n 30 "$work/fuzz.log"
  fi
  # Fork mode's progress lines ("#123: cov: ...") count every process's executions.
  executions=$(grep -oE '^#[0-9]+:' "$work/fuzz.log" | tail -n 1 | tr -d '#:')
  echo "fuzz.sh: $t: ${executions:-?} executions in ${seconds} s on $share process(es)"
  total=$(( total + ${executions:-0} ))
  i=$(( i + 1 ))
done
[[ $failed -eq 0 ]] || exit 1
echo "fuzz.sh: no finding: $total executions over $count targets in ${seconds} s (logs: $out/fuzz-*/fuzz.log)"

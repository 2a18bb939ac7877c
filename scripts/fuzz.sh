#!/usr/bin/env bash
# Builds the libFuzzer target with clang (ASan + UBSan; the fuzz preset) and runs it on a copy
# of the seed corpus for a bounded time; any finding fails the run and leaves its input in the
# build folder.
#   scripts/fuzz.sh [seconds]      default 60; a long run: scripts/fuzz.sh 3600
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${VELDRA_FUZZ_DIR:-$root/build-fuzz}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: SKIPPED: clang++ not found (install clang and libclang-rt-14-dev)"; exit 0
fi
cmake -S "$root" -B "$out" --preset fuzz >/dev/null
cmake --build "$out" --target veldra_fuzz -j"$(nproc)" >/dev/null
rm -rf "$out/corpus" && mkdir -p "$out/corpus" && cp "$root"/tests/fuzz/corpus/* "$out/corpus/"
cd "$out"
jobs=$(nproc); [[ $jobs -gt 8 ]] && jobs=8
# Fork mode runs one fuzzing process per core on a shared corpus and stops at the first finding.
"$out/tests/fuzz/veldra_fuzz" -fork="$jobs" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$out/" corpus 2> "$out/fuzz.log" || { tail -n 40 "$out/fuzz.log"; exit 1; }
executions=$(grep -oE '^#[0-9]+' "$out/fuzz.log" | tail -n 1 | tr -d '#')
echo "fuzz.sh: no finding in ${seconds} s: ${executions:-?} executions on $jobs processes (log: $out/fuzz.log)"

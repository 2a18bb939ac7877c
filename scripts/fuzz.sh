#!/usr/bin/env bash
# Builds the libFuzzer target with clang (ASan + UBSan) and runs it on a copy of the seed
# corpus for a bounded time; any finding fails the run and leaves its input in the build folder.
#   scripts/fuzz.sh [seconds]      default 60; a long run: scripts/fuzz.sh 3600
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${VELDRA_FUZZ_DIR:-$root/build-fuzz}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: SKIPPED: clang++ not found (install clang and libclang-rt-14-dev)"; exit 0
fi
mkdir -p "$out"
sources=$(find "$root/src" -name '*.cpp' | sort)
# shellcheck disable=SC2086
clang++ -std=c++17 -O1 -g -ffp-contract=off -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined,float-cast-overflow -fno-sanitize-recover=all \
  -DVELDRA_STATIC -I"$root/include" -I"$root/src" \
  -Wl,--wrap=_ZN6veldra15CalendarSecondsEv \
  $sources "$root/tests/fixed_clock.cpp" "$root/tests/fuzz/fuzz_exports.cpp" -o "$out/fuzz_exports"
rm -rf "$out/corpus" && mkdir -p "$out/corpus" && cp "$root"/tests/fuzz/corpus/* "$out/corpus/"
cd "$out"
jobs=$(nproc); [[ $jobs -gt 8 ]] && jobs=8
# Fork mode runs one fuzzing process per core on a shared corpus and stops at the first finding.
"$out/fuzz_exports" -fork="$jobs" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$out/" corpus 2> "$out/fuzz.log" || { tail -n 40 "$out/fuzz.log"; exit 1; }
executions=$(grep -oE '^#[0-9]+' "$out/fuzz.log" | tail -n 1 | tr -d '#')
echo "fuzz.sh: no finding in ${seconds} s: ${executions:-?} executions on $jobs processes (log: $out/fuzz.log)"

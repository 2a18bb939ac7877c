#!/usr/bin/env bash
# A build for a newer instruction level than the baseline: -march=x86-64-v3 (AVX2, FMA), the
# flags a native build on most hosts gives. Every block hash, every golden output and the
# shots without blocks must come out bit for bit as the baseline's. Only the tests that hold
# those run; the build skips the tools' extras. -march=x86-64-v4 is compiled too, where the
# host cannot run it, to show that it builds.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${VELDRA_JOBS:-$(nproc)}
case "$(uname -m)" in
  x86_64) ;;
  *) echo "march tests: SKIPPED: not an x86-64 host"; exit 0 ;;
esac
status=0
for level in x86-64-v3 x86-64-v4; do
  build="$root/build-$level"
  echo "== -march=$level"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELDRA_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="-march=$level" -DCMAKE_C_FLAGS="-march=$level" >/dev/null || exit 1
  if [[ $level == x86-64-v4 ]] && ! grep -q avx512f /proc/cpuinfo; then
    cmake --build "$build" -j"$jobs" --target veldra_core veldra >/dev/null || { echo "FAIL: -march=$level does not build"; status=1; }
    echo "-march=$level: built (this host cannot run it)"
    continue
  fi
  cmake --build "$build" -j"$jobs" --target veldra_tests veldra >/dev/null || { echo "FAIL: -march=$level does not build"; status=1; continue; }
  (cd "$build" && ctest --output-on-failure -j"$jobs" \
    -R 'Golden|cli_golden_outputs|SummaryOnly|IntegrateFlights|Calibration|Fit') || status=1
done
exit $status

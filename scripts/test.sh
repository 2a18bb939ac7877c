#!/usr/bin/env bash
# Builds everything and runs every test, installing what it lacks first. Tests whose tools
# cannot be had are skipped with a line saying which and why; any failure fails the run.
#   scripts/test.sh                 Release build in build/
#   VELDRA_BUILD_DIR=dir VELDRA_CMAKE_ARGS="-DVELDRA_SANITIZE=ON" scripts/test.sh
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh" all

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release ${VELDRA_CMAKE_ARGS:-} >/dev/null || exit 1
cmake --build "$build" -j"$jobs" || exit 1
(cd "$build" && ctest --output-on-failure -j"$jobs") || exit 1

status=0
[[ -n "${VELDRA_SKIP_EXTRAS:-}" ]] && { echo "test.sh: tests passed (extra suites skipped by request)"; exit 0; }
for extra in "$root"/scripts/tests.d/*.sh; do
  [[ -e "$extra" ]] || continue
  VELDRA_BUILD_DIR=$build bash "$extra" || status=1
done
[[ $status -eq 0 ]] && echo "test.sh: all tests passed"
exit $status

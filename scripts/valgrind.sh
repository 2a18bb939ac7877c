#!/usr/bin/env bash
# Valgrind memcheck over the unit tests of a build (default build/): any error fails the run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind.sh: SKIPPED: valgrind not found (apt-get install valgrind)"; exit 0
fi
# The test that a host whose debug output nobody reads still finishes holds the host to 60 s
# for 2000 shots: a bound on time, which memcheck's slowdown (some fifty times) breaks whatever
# the library does. It runs in every other build, the sanitizers' included.
timed='Misuse.DebugOutputNobodyReadsNeverBlocksTheHost'
echo "valgrind.sh: SKIPPED under memcheck: $timed (a 60 s time bound; it runs in the other builds)"
# --fair-sched: memcheck runs one thread at a time, and without a queue the tests' threads that
# call exports until the shots are done can keep the shots' threads waiting for minutes.
for test in "$build/tests/veldra_tests"; do
  valgrind --tool=memcheck --fair-sched=yes --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --quiet "$test" --gtest_brief=1 --gtest_filter="-$timed"
done
# The core's C host: workspaces straight from malloc, never initialised by the host.
valgrind --tool=memcheck --fair-sched=yes --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
  --quiet "$build/tests/veldra_core_host"
echo "valgrind.sh: memcheck clean"

#!/usr/bin/env bash
# ThreadSanitizer over what runs shots on several threads: the reentrancy tests, the exports
# called against their rules from several threads at once (the folder, the debug switch and
# sink must not race; the workspace the trajectory exports share is let through by the tests
# themselves), two threads storing folders, the core's C host (8 threads, a workspace each)
# and a parallel batch, whose output must equal the single-threaded batch byte for byte.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELDRA_TSAN_DIR:-$root/build-tsan}
(cd "$root" && cmake --preset tsan -B "$build" >/dev/null)
cmake --build "$build" -j"$(nproc)" --target veldra_tests veldra_core_host veldra_folder_threads veldra >/dev/null
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
"$build/tests/veldra_tests" --gtest_filter='Parallel.*:Misuse.*' --gtest_brief=1
"$build/tests/veldra_folder_threads" 200000
"$build/tests/veldra_core_host"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/shots.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_ft_s,wind_direction_deg,label\n")
    for i in range(400):
        f.write(f"{60 + i % 140},{4 + i % 35},{-5 + i % 11},{900 + (i * 613) % 11000},{-20 + i % 41},"
                f"{i % 25},{(i * 47) % 360},shot {i}\n")
PY
"$build/cli/veldra" batch "$work/shots.csv" --jobs 1 --progress never -o "$work/one.csv"
"$build/cli/veldra" batch "$work/shots.csv" --jobs 8 --progress never -o "$work/eight.csv"
cmp "$work/one.csv" "$work/eight.csv"
echo "tsan.sh: no data race; 400 shots on 8 jobs equal 1 job byte for byte"

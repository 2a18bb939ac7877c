#!/usr/bin/env bash
# The build option VELDRA_CORRECTION_TABLE: a file equal to the built-in table (spelled
# differently) gives the golden blocks; a table scaled by 1.01 scales the driver's carry in the
# shared library a host loads; the table's hash shows in veldra --version; a malformed table
# stops the configure step with the line and column.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
native=${VELDRA_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
veldra="$native/cli/veldra"
builtin_hash=$("$veldra" --version | sed -n 's/.*(\(sha256:[0-9a-f]*\)).*/\1/p')

# The built-in table with a byte-order mark and trailing zeros (the same numbers), under a file
# name with a quote and a space, and the built-in table scaled by 1.01.
"$veldra" table | python3 -c '
import sys
lines = sys.stdin.read().splitlines()
with open(sys.argv[1], "w", encoding="utf-8-sig") as equal, open(sys.argv[2], "w") as scaled:
    print(lines[0], file=equal)
    print(lines[0], file=scaled)
    for line in lines[1:]:
        cells = line.split(",")
        print(",".join([cells[0]] + [x + ("00" if "." in x else ".000") for x in cells[1:]]), file=equal)
        print(",".join([cells[0]] + [repr(float(x) * 1.01) for x in cells[1:]]), file=scaled)
' "$work/equal \"1\".csv" "$work/scaled.csv"

build() {  # name, table, targets...
  local name=$1 table=$2; shift 2
  cmake -S "$root" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DVELDRA_CORRECTION_TABLE="$table" \
    -DVELDRA_BUILD_BENCHMARKS=OFF >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j"$(nproc)" --target "$@" >>"$work/$name.log" 2>&1
}

# The driver's carry from the shared library in folder $1, as a host loads it.
driver_carry() {
  (cd "$root/bindings/python" && VELDRA_LIBRARY="$1/libVeldraDLL.so" python3 -c '
import veldra
print(veldra.calculate_trajectory(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600).carry_yd)')
}

# veldra --version of build $1 names the table file $2 with hash $3.
check_version() {
  local version
  version=$("$work/$1/cli/veldra" --version)
  if [[ "$version" == *"$2 ($3)"* ]]; then
    echo "version: $version"
  else
    echo "FAIL: version '$version', expected $2 ($3)"; status=1
  fi
}

echo "== a table file equal to the built-in one"
if build equal "$work/equal \"1\".csv" veldra_tests veldra; then
  if "$work/equal/tests/veldra_tests" --gtest_filter='Golden.*' --gtest_brief=1 >"$work/golden.txt" 2>&1; then
    echo "golden blocks: unchanged"
  else
    echo "FAIL: golden blocks differ with a table equal to the built-in one"; tail -n 20 "$work/golden.txt"; status=1
  fi
  check_version equal 'equal "1".csv' "$builtin_hash"
else
  echo "FAIL: build with 'equal \"1\".csv':"; tail -n 20 "$work/equal.log"; status=1
fi

echo "== a table scaled by 1.01"
if build scaled "$work/scaled.csv" VeldraDLL veldra; then
  ratio=$(python3 -c "print($(driver_carry "$work/scaled/src") / $(driver_carry "$native/src"))")
  if python3 -c "import sys; sys.exit(0 if abs($ratio - 1.01) < 1e-6 else 1)"; then
    echo "shared library: driver carry x $ratio"
  else
    echo "FAIL: driver carry ratio $ratio with the scaled table, expected 1.01"; status=1
  fi
  scaled_hash=$("$veldra" table --table "$work/scaled.csv" >/dev/null && "$veldra" shot --speed 1 --vla 1 --spin 1 \
    --table "$work/scaled.csv" --format json | python3 -c 'import json,sys; print(json.load(sys.stdin)["correction_table"]["hash"])')
  check_version scaled scaled.csv "$scaled_hash"
else
  echo "FAIL: build with scaled.csv:"; tail -n 20 "$work/scaled.log"; status=1
fi

echo "== a malformed table"
"$veldra" table | sed '5s/,[^,]*$/,abc/' >"$work/bad.csv"
if cmake -S "$root" -B "$work/bad" -DVELDRA_CORRECTION_TABLE="$work/bad.csv" >"$work/bad.log" 2>&1; then
  echo "FAIL: configure accepted a malformed table"; status=1
elif grep -q "bad.csv:5: column 14: 'abc' is not a decimal number (the factor for 12000 rpm)" <<<"$(tr -s ' \n' ' ' <"$work/bad.log")"; then
  echo "configure: stopped at bad.csv:5 column 14"
else
  echo "FAIL: configure's message:"; tail -n 10 "$work/bad.log"; status=1
fi
[[ $status -eq 0 ]] && echo "table-build-tests: all passed"
exit $status

#!/usr/bin/env bash
# The command line as a person uses it: the driver shot, machine formats, mouse and clubs,
# and clear failures for bad arguments.
set -u
veldra=$1
fail=0
expect() {  # description, pattern, command...
  local what=$1 pattern=$2; shift 2
  local out
  out=$("$@" 2>&1)
  if ! grep -Eq -- "$pattern" <<<"$out"; then
    echo "FAIL: $what: no '$pattern' in:"; head -n 20 <<<"$out"; fail=1
  fi
}
expect_exit_nonzero() {  # description, command...
  local what=$1; shift
  local out
  if out=$("$@" 2>&1); then echo "FAIL: $what: exit 0"; fail=1; fi
  if grep -q -i -E 'segmentation|abort|terminate' <<<"$out"; then echo "FAIL: $what crashed: $out"; fail=1; fi
}

expect "driver carry" '^Carry +281\.06 yd' "$veldra" shot --speed 167 --vla 10.9 --spin 2600
expect "driver apex" '^Apex +35\.09 yd' "$veldra" shot --speed 167 --vla 10.9 --hla 0 --spin 2600 --axis 0
expect "201 points" '^200 +19\.99 ' "$veldra" shot --speed 167 --vla 10.9 --spin 2600 --points all
expect "table stops at the landing" '^ 73 +7\.30 .* landing$' "$veldra" shot --speed 167 --vla 10.9 --spin 2600
expect "csv header" '^index,time_s,downrange_yd,height_yd,lateral_yd,speed_mph,spin_rpm,in_air,landing$' "$veldra" shot --speed 167 --vla 10.9 --spin 2600 --format csv
expect "csv summary" 'carry_yd=281\.057' "$veldra" shot --speed 167 --vla 10.9 --spin 2600 --format csv
if command -v python3 >/dev/null; then
  expect "json parses" '^281\.057 201$' bash -c "'$veldra' shot --speed 167 --vla 10.9 --spin 2600 --format json | python3 -c 'import json,sys; d=json.load(sys.stdin); print(round(d[\"result\"][\"carry_yd\"],3), len(d[\"points\"]))'"
fi
expect "wind options" '^Carry' "$veldra" shot --speed 150 --vla 12 --spin 4000 --wind-speed 10 --wind-dir 180 --altitude 5000 --temp 40
expect "mouse launch traced" '^veldra: launch ball_speed_mph=[0-9.]+ vla_deg=[0-9.]+ .*spin_rpm=[0-9.]+' "$veldra" mouse --club DR --power 1 --launch-factor 1 --launch-offset 0 --debug --time 0
expect "mouse flight" '^Carry +[0-9]+\.[0-9]+ yd' "$veldra" mouse --club dr --time 0
expect "mouse by index" 'club LW \(index 25\)' "$veldra" mouse --club 25 --time 5
expect "clubs lists 27" '^ +26 PT ' "$veldra" clubs
expect "conditions traced" '; conditions wind_speed_ft_s=14\.6[0-9]* .*humidity_pct=80$' "$veldra" shot --speed 100 --vla 20 --spin 5000 --wind-mph 10 --humidity 80 --debug

expect_exit_nonzero "missing speed" "$veldra" shot --vla 10 --spin 2000
expect_exit_nonzero "speed not a number" "$veldra" shot --speed fast --vla 10 --spin 2000
expect_exit_nonzero "unknown format" "$veldra" shot --speed 1 --vla 10 --spin 2000 --format xml
expect_exit_nonzero "unknown club" "$veldra" mouse --club Z9
expect_exit_nonzero "club out of range" "$veldra" mouse --club 27
expect_exit_nonzero "no subcommand" "$veldra"
expect "bad argument message" "'fast' is not a decimal number" "$veldra" shot --speed fast --vla 10 --spin 2000
exit $fail

#!/usr/bin/env bash
# The host bindings in their real runtimes: C# under Mono, Python with ctypes.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
status=0
echo "== C# binding (Mono)"
"$root/bindings/csharp/run-tests.sh" "$build/src" || status=1
echo "== Python binding"
# The python3 on PATH, and the system's interpreter too when that is another one (a version
# manager's python3 may lack the numpy the install script gives the system's): the module's
# tuple and numpy paths both run where both interpreters are there.
interpreters=()
seen=()
for candidate in python3 /usr/bin/python3; do
  found=$(command -v "$candidate" 2>/dev/null) || continue
  real=$(readlink -f "$found")
  [[ " ${seen[*]-} " == *" $real "* ]] && continue
  seen+=("$real")
  interpreters+=("$found")
done
if [[ ${#interpreters[@]} -eq 0 ]]; then
  echo "python binding: SKIPPED: python3 not found"
fi
for python in "${interpreters[@]}"; do
  numpy=$("$python" -c "import numpy; print('numpy ' + numpy.__version__)" 2>/dev/null || echo "no numpy")
  echo "python binding: $python ($("$python" -c 'import platform; print(platform.python_version())'), $numpy)"
  (cd "$root/bindings/python/tests" && PYTHONPATH="$root/bindings/python" \
    VELDRA_LIBRARY="$build/src/libVeldraDLL.so.1" "$python" -m unittest -q test_veldra test_core) || status=1
done
exit $status

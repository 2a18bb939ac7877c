#!/usr/bin/env bash
# The host bindings in their real runtimes: C# under Mono, Python with ctypes.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
status=0
echo "== C# binding (Mono)"
"$root/bindings/csharp/run-tests.sh" "$build/src" || status=1
echo "== Python binding"
if command -v python3 >/dev/null 2>&1; then
  (cd "$root/bindings/python/tests" && PYTHONPATH="$root/bindings/python" \
    VELDRA_LIBRARY="$build/src/libVeldraDLL.so.1" python3 -m unittest -q test_veldra test_core) || status=1
else
  echo "python binding: SKIPPED: python3 not found"
fi
exit $status

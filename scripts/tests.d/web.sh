#!/usr/bin/env bash
# The flight explorer: the WebAssembly core against the native blocks (Node) and the page in
# headless Chromium (puppeteer-core). Screenshots go into build-web/shots.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export VELDRA_JOBS=${VELDRA_JOBS:-$(nproc)}
jobs=$VELDRA_JOBS
# What the suite needs (emscripten, Chromium, the lockfile's npm packages); a no-op when present.
"$root/scripts/install-deps.sh" web
missing=()
for tool in emcc node python3; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "web tests: SKIPPED: ${missing[*]} not found (install the web group: sudo scripts/install-deps.sh web)"
  exit 0
fi
status=0
# The page reaches the library through its C interface alone.
if grep -nE '#include *"(flight|output|ground|mouse|calibration|dll|capi|diag|api)/' "$root"/web/*.cpp "$root"/web/*.h 2>/dev/null; then
  echo "FAIL: web/ includes the library's internal headers (only veldra/core.h)"; status=1
fi
echo "== WebAssembly build"
site="$root/build-web/site"
"$root/scripts/web.sh" build "$site" || exit 1
# The native blocks of this tree, built afresh: the comparison is with what the tree computes now.
cmake --build "$build" --target veldra_make_reference -j"$jobs" >/dev/null || exit 1
reference=$(mktemp)
log=$(mktemp)
trap 'rm -f "$reference" "$log"' EXIT
"$build/tests/veldra_make_reference" "$reference" || exit 1
echo "== WebAssembly against the native library (Node)"
node --no-experimental-fetch "$root/tests/web/node_test.js" "$site" "$reference" || status=1
echo "== the page in headless Chromium"
if ! cmake --build "$build" --target veldra -j"$jobs" >"$log" 2>&1; then
  echo "FAIL: the command line, which gives the browser test its expected figures, does not build:"
  grep -m 5 "error" "$log"; status=1
elif [[ ! -d "$root/web/node_modules/puppeteer-core" ]]; then
  echo "browser test: SKIPPED: puppeteer-core is not installed (scripts/install-deps.sh web runs npm ci in web/)"
elif ! command -v chromium >/dev/null 2>&1 && [[ -z "${VELDRA_CHROMIUM:-}" ]]; then
  echo "browser test: SKIPPED: no chromium on PATH (install chromium, or set VELDRA_CHROMIUM)"
else
  node "$root/tests/web/browser_test.js" "$site" "$build/cli/veldra" "$root/build-web/shots" || status=1
fi
exit $status

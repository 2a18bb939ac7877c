#!/usr/bin/env bash
# The flight explorer: the library's core compiled to WebAssembly and a static page.
#   scripts/web.sh build DIR     writes the whole static site into DIR
#   scripts/web.sh serve [PORT]  builds it into build-web/site and serves it on 127.0.0.1
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
command=${1:-}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # where Debian's node-acorn installs acorn

build() {
  local site=$1
  if ! command -v emcc >/dev/null 2>&1; then
    echo "web.sh: emcc not found (install the web group: scripts/install-deps.sh web)" >&2; return 1
  fi
  local work="$root/build-web"
  mkdir -p "$site" "$work"
  cmake -DTABLE="$root/data/correction-table.csv" -DOUTPUT="$work/correction_table.cpp" \
    -P "$root/cmake/CorrectionTable.cmake" >/dev/null
  local sources
  sources=$(find "$root/src" -name '*.cpp' ! -path '*/api/*' | sort)
  # The native build's floating-point flags: no contraction, no fast-math.
  # shellcheck disable=SC2086
  emcc -std=c++17 -O2 -ffp-contract=off -fno-fast-math -I"$root/include" -I"$root/src" \
    $sources "$work/correction_table.cpp" "$root/web/veldra_web.cpp" \
    -sMODULARIZE=1 -sEXPORT_NAME=createVeldra -sENVIRONMENT=web,node -sALLOW_MEMORY_GROWTH=1 \
    -sEXPORTED_RUNTIME_METHODS='["HEAPF32","HEAPF64","HEAP32"]' \
    -o "$site/veldra-core.js"
  cp "$root/web/index.html" "$root/web/app.js" "$root/web/veldra.js" "$root/web/style.css" "$site/"
  mkdir -p "$site/data"
  cp "$root"/data/*.csv "$site/data/"
  echo "web.sh: site in $site"
}

case "$command" in
  build) build "${2:?usage: web.sh build DIR}" ;;
  serve)
    site="$root/build-web/site"
    build "$site"
    port=${2:-8080}
    echo "web.sh: open http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" ;;
  *) echo "usage: web.sh build DIR | web.sh serve [PORT]" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# The flight explorer: the library's core compiled to WebAssembly and a static page.
#   scripts/web.sh build DIR     writes the whole static site into DIR
#   scripts/web.sh serve [PORT]  builds it into build-web/site and serves it on 127.0.0.1
# VELDRA_JOBS sets the build's parallel jobs (default: every core).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
command=${1:-}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # where Debian's node-acorn installs acorn
jobs=${VELDRA_JOBS:-$(nproc)}

build() {
  local site
  site=$(mkdir -p "$1" && cd "$1" && pwd)
  if ! command -v emcmake >/dev/null 2>&1; then
    echo "web.sh: emcmake not found (install the web group: scripts/install-deps.sh web)" >&2; return 1
  fi
  # The module is a CMake target of the project configured for emscripten (web/CMakeLists.txt).
  local work="$root/build-web/cmake"
  local log
  if ! log=$(emcmake cmake -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=Release -DVELDRA_WEB_SITE="$site" -Wno-dev 2>&1) ||
     ! log=$(cmake --build "$work" --target veldra_web_site -j"$jobs" 2>&1); then
    echo "$log" >&2; return 1
  fi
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

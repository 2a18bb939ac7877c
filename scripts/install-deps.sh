#!/usr/bin/env bash
# Installs the Debian packages a build or test needs, only those missing.
#   install-deps.sh core      compiler, CMake, GoogleTest, Benchmark, CLI11, JSON, Eigen
#   install-deps.sh test      core + fuzzing, valgrind, Mono, SVG renderer, and the German
#                             locale (de_DE.UTF-8) the tests of comma-decimal hosts set
#   install-deps.sh windows   mingw-w64 cross compilers, llvm-dlltool and lld-link (the
#                             MSVC-style import libraries and their host) and Wine (64 and 32 bit)
#   install-deps.sh web       emscripten, acorn for its Node, Chromium, and the npm packages of
#                             the browser tests (web/package-lock.json)
#   install-deps.sh docs      the manuals' tools: pandoc (man pages and their HTML), Doxygen
#                             (the API reference), groff and man (their checks)
#   install-deps.sh package   docs + what scripts/package.sh and its tests use: lintian,
#                             dpkg-dev, Python's venv, pip, setuptools, wheel and numpy, Mono's
#                             compiler, xbuild and nuget
#   install-deps.sh all       everything above
# Without root (and without sudo) it installs nothing, lists what is missing and
# exits 0, so callers can skip what depends on those tools and say so.
set -u

core=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libcli11-dev nlohmann-json3-dev libeigen3-dev)
test=(valgrind clang libclang-rt-14-dev mono-mcs mono-runtime librsvg2-bin
      python3 libxml2-utils locales)
docs=(pandoc doxygen groff-base man-db)
package=(lintian dpkg-dev python3-venv python3-pip python3-setuptools python3-wheel
         python3-numpy mono-devel mono-xbuild nuget)
web=(emscripten node-acorn chromium)  # Node.js and npm come with the machine
windows=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64 llvm lld wine wine64
         wine32:i386)

want=()
npm_wanted=0
locale_wanted=0
root=$(cd "$(dirname "$0")/.." && pwd)

# A locale whose decimal separator is a comma, for the tests that the library's and the
# command line's messages keep their points under such a host; compiled from the locales
# package's sources, so no /etc/locale.gen is changed.
make_locale() {
  [[ $locale_wanted -eq 1 ]] || return 0
  locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && return 0
  command -v localedef >/dev/null 2>&1 || return 0
  [[ $(id -u) -eq 0 ]] || return 0
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || echo "install-deps: could not make de_DE.UTF-8" >&2
}

# The browser tests' npm packages, exactly as the lockfile pins them.
install_npm() {
  [[ $npm_wanted -eq 1 ]] || return 0
  [[ -d "$root/web/node_modules/puppeteer-core" && -d "$root/web/node_modules/axe-core" ]] && return 0
  if command -v npm >/dev/null 2>&1; then
    (cd "$root/web" && npm ci --no-audit --no-fund >/dev/null 2>&1) || echo "install-deps: npm ci in web/ failed" >&2
  fi
}
for group in "${@:-core}"; do
  case "$group" in
    core) want+=("${core[@]}") ;;
    test) want+=("${core[@]}" "${test[@]}"); locale_wanted=1 ;;
    windows) want+=("${windows[@]}") ;;
    web) want+=("${web[@]}"); npm_wanted=1 ;;
    docs) want+=("${docs[@]}") ;;
    package) want+=("${docs[@]}" "${package[@]}") ;;
    all) want+=("${core[@]}" "${test[@]}" "${windows[@]}" "${web[@]}" "${docs[@]}" "${package[@]}"); npm_wanted=1
         locale_wanted=1 ;;
    *) echo "install-deps: unknown group '$group' (core, test, windows, web, docs, package, all)" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if [[ ${#missing[@]} -eq 0 ]]; then install_npm; make_locale; exit 0; fi

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "install-deps: not root and no sudo; missing packages: ${missing[*]}" >&2
  install_npm
  make_locale
  exit 0
fi

needs_i386=0
for pkg in "${missing[@]}"; do [[ "$pkg" == *:i386 ]] && needs_i386=1; done
if [[ $needs_i386 -eq 1 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq >/dev/null || true
if ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  # One unavailable package must not keep the others out.
  for pkg in "${missing[@]}"; do
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null \
      || echo "install-deps: could not install $pkg" >&2
  done
fi
install_npm
make_locale
exit 0

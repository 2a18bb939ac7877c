#!/usr/bin/env bash
# The Debian symbols files of the library packages, kept as cmake/debian/<library>.symbols:
#   scripts/debian-symbols.sh update [BUILD_DIR]
#       rewrites the lists from the shared libraries a build made (default: build-package, the
#       tree of scripts/package.sh), after the exports changed; commit them with that change.
#       A symbol already listed keeps the version that first had it, a new one gets this
#       version, a removed one goes; a new soname starts its list afresh at this version.
#   scripts/debian-symbols.sh check PACKAGE_TREE PACKAGE [LIST_DIR]
#       (scripts/package.sh) holds the library in the unpacked package PACKAGE_TREE to its
#       list in LIST_DIR (default cmake/debian) with dpkg-gensymbols and writes the package's
#       DEBIAN/symbols; any symbol the library exports beyond the list, or listed and gone,
#       fails it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^#define VELDRA_VERSION_STRING "\(.*\)"/\1/p' "$root/include/veldra/version.h")
usage() {
  echo "usage: debian-symbols.sh update [BUILD_DIR] | check PACKAGE_TREE PACKAGE [LIST_DIR]" >&2
  exit 2
}
command -v dpkg-gensymbols >/dev/null 2>&1 ||
  { echo "debian-symbols.sh: dpkg-gensymbols not found (dpkg-dev)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dpkg-gensymbols reads the package's name from debian/control in the folder it runs in.
gensymbols() {
  local package=$1
  shift
  mkdir -p "$work/$package/debian"
  printf 'Source: veldra\n\nPackage: %s\nArchitecture: any\n' "$package" >"$work/$package/debian/control"
  (cd "$work/$package" && dpkg-gensymbols -p"$package" -v"$version" "$@")
}

update() {
  local build=${1:-${VELDRA_PACKAGE_BUILD_DIR:-$root/build-package}} name library soname package list
  [[ -d "$build/src" ]] || { echo "debian-symbols.sh: $build/src does not exist: build first" >&2; exit 2; }
  for name in libVeldraDLL libveldra; do
    # The library the namelink names: a build folder keeps the files of an earlier soname.
    [[ -e "$build/src/$name.so" ]] || { echo "debian-symbols.sh: no $name.so in $build/src" >&2; exit 1; }
    library=$(readlink -f "$build/src/$name.so")
    soname=$(objdump -p "$library" | sed -n 's/^ *SONAME *//p')
    package=$(sed 's/\.so\./''/' <<<"$soname" | tr '[:upper:]' '[:lower:]')
    list=$root/cmake/debian/$name.symbols
    local basis=()
    if [[ -f "$list" ]] && [[ "$(head -n 1 "$list")" == "$soname $package #MINVER#" ]]; then
      basis=(-I"$list")
    fi
    gensymbols "$package" -q -c0 -e"$library" "${basis[@]}" -O"$work/$name.new" || exit 1
    # Gone symbols are dropped, not kept as #MISSING#. Hosts built against the -dev package
    # depend on at least the version of it they built with (Build-Depends-Package).
    {
      head -n 1 "$work/$name.new"
      echo "* Build-Depends-Package: libveldra-dev"
      tail -n +2 "$work/$name.new" | grep -v -e '^#MISSING' -e '^\* Build-Depends-Package'
    } >"$work/$name.symbols"
    if [[ -f "$list" ]] && cmp -s "$work/$name.symbols" "$list"; then
      echo "debian-symbols.sh: cmake/debian/$name.symbols unchanged ($soname)"
    else
      cp "$work/$name.symbols" "$list"
      echo "debian-symbols.sh: cmake/debian/$name.symbols written ($soname, $(grep -c '^ ' "$list") symbols)"
    fi
  done
}

check() {
  local tree=$1 package=$2 lists=${3:-$root/cmake/debian} library name
  library=$(find "$tree/usr/lib" -name 'lib*.so.*.*' -type f 2>/dev/null | head -n 1)
  [[ -n "$library" ]] || { echo "debian-symbols.sh: $package holds no shared library" >&2; exit 1; }
  name=$(basename "$library")
  name=${name%%.so.*}
  if [[ ! -f "$lists/$name.symbols" ]]; then
    echo "debian-symbols.sh: $package: no $lists/$name.symbols (scripts/debian-symbols.sh update writes it)" >&2
    exit 1
  fi
  if ! gensymbols "$package" -c4 -P"$tree" -I"$lists/$name.symbols" -e"$library" \
      -O"$tree/DEBIAN/symbols" >"$work/check.log" 2>&1; then
    cat "$work/check.log" >&2
    echo "debian-symbols.sh: $package: $(basename "$library") exports other symbols than" \
      "$lists/$name.symbols lists; if the change of the exports is meant, scripts/debian-symbols.sh" \
      "update rewrites the list from the libraries of build-package (or of the build folder given)" >&2
    exit 1
  fi
}

case "${1:-}" in
  update) [[ $# -le 2 ]] || usage; update "${2:-}" ;;
  check) [[ $# -eq 3 || $# -eq 4 ]] || usage; check "$2" "$3" "${4:-}" ;;
  *) usage ;;
esac

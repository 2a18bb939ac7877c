#!/usr/bin/env bash
# The library as a C or C++ host gets it: `cmake --install` into a temporary prefix, Veldra
# added with add_subdirectory, and the .tar.gz (cpack). Against each,
# a separate CMake project that uses find_package(Veldra) and a C program built with
# pkg-config's flags compute the driver shot; the installed veldra command runs too.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELDRA_BUILD_DIR:-$root/build}
status=0
missing=()
for tool in pkg-config cpack cc; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "consumer tests: SKIPPED: ${missing[*]} not found (scripts/install-deps.sh core installs them)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
major=$(sed -n 's/^#define VELDRA_VERSION_MAJOR \([0-9]*\)/\1/p' "$root/include/veldra/version.h")

# Builds and runs both consumers against the prefix $1; $2 names it in the output.
consume() {
  local prefix=$1 what=$2 out cxx= dll=
  rm -rf "$work/consumer-build"
  if ! cmake -S "$root/tests/consumer" -B "$work/consumer-build" -DCMAKE_PREFIX_PATH="$prefix" \
      >"$work/cmake.log" 2>&1 || ! cmake --build "$work/consumer-build" >>"$work/cmake.log" 2>&1; then
    echo "FAIL: find_package consumer against $what:"; tail -n 20 "$work/cmake.log"; status=1
  elif out=$("$work/consumer-build/consumer") && cxx=$("$work/consumer-build/consumer_cxx"); then
    echo "find_package(Veldra $major.0 COMPONENTS VeldraDLL Core) against $what: $out"
    echo "  $cxx"
  else
    echo "FAIL: find_package consumer against $what: $out ${cxx:-}"; status=1
  fi
  # A project of C alone links the static libraries by the C compiler's driver.
  if [[ -n "$(find "$prefix" -name libveldra.a | head -n 1)" ]]; then
    rm -rf "$work/c-only"
    if ! cmake -S "$root/tests/consumer/c-only" -B "$work/c-only" -DCMAKE_PREFIX_PATH="$prefix" \
        >"$work/c-only.log" 2>&1 || ! cmake --build "$work/c-only" >>"$work/c-only.log" 2>&1; then
      echo "FAIL: LANGUAGES C project with Veldra::CoreStatic against $what:"; tail -n 20 "$work/c-only.log"; status=1
    elif out=$("$work/c-only/core_static") && dll=$("$work/c-only/dll_static"); then
      echo "LANGUAGES C project, Veldra::CoreStatic and Veldra::VeldraDLLStatic against $what: $out; $dll"
    else
      echo "FAIL: LANGUAGES C project against $what: $out ${dll:-}"; status=1
    fi
  else
    echo "LANGUAGES C project with Veldra::CoreStatic against $what: SKIPPED: no static libraries (VELDRA_STATIC_LIBRARIES)"
  fi

  local pc_dir
  pc_dir=$(dirname "$(find "$prefix" -name veldra.pc | head -n 1)")
  local flags
  if ! flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs veldra); then
    echo "FAIL: pkg-config finds no veldra under $what"; status=1; return
  fi
  # shellcheck disable=SC2086
  if ! cc -std=c99 -pedantic-errors "$root/tests/consumer/consumer.c" $flags -lm -o "$work/pc-consumer"; then
    echo "FAIL: pkg-config consumer does not build against $what"; status=1; return
  fi
  local libdir
  libdir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir veldra)
  if out=$(LD_LIBRARY_PATH="$libdir" "$work/pc-consumer"); then
    echo "pkg-config --cflags --libs veldra ($flags) against $what: $out"
  else
    echo "FAIL: pkg-config consumer against $what: $out"; status=1
  fi

  local carry
  carry=$("$prefix/bin/veldra" shot --speed 167 --vla 10.9 --spin 2600 --format json |
          python3 -c 'import json,sys; print(json.load(sys.stdin)["result"]["carry_yd"])')
  [[ "$carry" == 281.05* ]] && echo "installed veldra: carry $carry yd" ||
    { echo "FAIL: installed veldra under $what gave carry '$carry'"; status=1; }
}

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null || exit 1
soname=$(objdump -p "$work/prefix/lib/libVeldraDLL.so" 2>/dev/null | sed -n 's/^ *SONAME *//p')
for f in include/veldra/veldra.h include/veldra/block.h include/veldra/version.h lib/libVeldraDLL.so lib/libVeldraDLL.so.1 lib/cmake/Veldra/VeldraConfig.cmake \
         lib/cmake/Veldra/VeldraConfigVersion.cmake lib/cmake/Veldra/VeldraTargets.cmake \
         lib/pkgconfig/veldra.pc bin/veldra share/doc/veldra/README.md share/doc/veldra/docs/hosts.md share/doc/veldra/docs/explorer-1280.png; do
  [[ -e "$work/prefix/$f" ]] || { echo "FAIL: the install lacks $f"; status=1; }
done
[[ "$soname" == libVeldraDLL.so.1 ]] && echo "installed library: soname $soname" ||
  { echo "FAIL: soname '$soname'"; status=1; }
consume "$work/prefix" "the install prefix"
# Another major version is another block or set of exports: the package must refuse it.
next=$((major + 1)).0
if cmake -S "$root/tests/consumer" -B "$work/consumer-next" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DVELDRA_WANTED_VERSION="$next" >/dev/null 2>&1; then
  echo "FAIL: find_package(Veldra $next) accepted version $major"; status=1
else
  echo "find_package(Veldra $next) refused, as it must be"
fi
# A required component that Veldra does not have, or that this install lacks, fails
# find_package with the reason.
refusals=("Nonesuch|Veldra has no component 'Nonesuch'")
[[ -e "$work/prefix/lib/libveldra.a" ]] ||
  refusals+=("CoreStatic|component CoreStatic is not in this installation")
for refusal in "${refusals[@]}"; do
  component=${refusal%%|*} reason=${refusal#*|}
  rm -rf "$work/consumer-refused"
  out=$(cmake -S "$root/tests/consumer" -B "$work/consumer-refused" -DCMAKE_PREFIX_PATH="$work/prefix" \
        -DVELDRA_MORE_COMPONENTS="$component" 2>&1)
  if [[ $? -ne 0 ]] && grep -qF "$reason" <<<"$(tr -s ' \n' ' ' <<<"$out")"; then
    echo "find_package(Veldra COMPONENTS $component) refused: $reason"
  else
    echo "FAIL: find_package(Veldra COMPONENTS $component) did not fail with '$reason':"; tail -n 12 <<<"$out"; status=1
  fi
done

echo "== add_subdirectory: a host project builds Veldra's libraries with its own"
# The host sets no build type and has no GTest, CLI11 or benchmark in its way; Veldra must not
# build its tools, tests or benchmarks, nor install into the host's prefix.
if ! cmake -S "$root/tests/subproject" -B "$work/subproject" -DVELDRA_SOURCE_DIR="$root" \
    >"$work/subproject.log" 2>&1 || ! cmake --build "$work/subproject" -j"$(nproc)" >>"$work/subproject.log" 2>&1; then
  echo "FAIL: Veldra as a subproject:"; tail -n 20 "$work/subproject.log"; status=1
elif out=$("$work/subproject/consumer/consumer"); then
  echo "find_package(Veldra) beside add_subdirectory(veldra): $out"
  cmake --install "$work/subproject" --prefix "$work/subproject-prefix" >/dev/null 2>&1
  if [[ -n "$(find "$work/subproject-prefix" -type f 2>/dev/null)" ]]; then
    echo "FAIL: installing the host project installed Veldra's files:"
    find "$work/subproject-prefix" -type f | head; status=1
  fi
else
  echo "FAIL: the subproject consumer: $out"; status=1
fi

echo "== cpack: .tar.gz"
# The Debian packages are built and installed by scripts/package-tests.sh.
(cd "$build" && cpack -G TGZ >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
# The package cpack just wrote, not one an earlier version left in the same folder.
tgz=$(ls -t "$build"/packages/*.tar.gz | head -n 1)
echo "package: $(basename "$tgz")"
mkdir -p "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
consume "$(ls -d "$work"/tgz/*/)" "the unpacked .tar.gz"

[[ $status -eq 0 ]] && echo "consumer tests: all passed"
exit $status

#!/usr/bin/env bash
# Builds what hosts and distributions take into dist/:
#   linux    the Debian packages (runtime libraries named after their sonames with symbols files
#            checked against cmake/debian/*.symbols, -dev, the veldra tool), the .tar.gz of the
#            same install (relocatable), and the stripped binaries' debug files
#            (veldra-<version>-linux-<arch>-debug.tar.gz, by build id)
#   windows  veldra-<version>-windows.zip: per architecture a CMake install prefix (stripped
#            DLLs, import libraries for mingw and Visual Studio, the module-definition files,
#            the CMake package, headers), the DLLs' debug files, bindings, licence, examples
#            and the API reference (doc/api, Doxygen's HTML built with the Linux tree)
#   python   the wheel (the binding with the Linux libraries beside it), tagged manylinux_2_Y
#            for the newest glibc symbol version the libraries need
#   nuget    Veldra.<version>.nupkg (the managed assembly, the three native runtimes and the
#            build targets that copy them beside a .NET Framework or Mono program)
# With no argument it builds all four; a part whose tools are missing is skipped with the
# reason (scripts/install-deps.sh package installs them). python and nuget take the libraries
# of linux and windows, which they build first when missing.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^#define VELDRA_VERSION_STRING "\(.*\)"/\1/p' "$root/include/veldra/version.h")
dist=$root/dist
linux_build=${VELDRA_PACKAGE_BUILD_DIR:-$root/build-package}
jobs=$(nproc)
parts=("$@")
[[ ${#parts[@]} -gt 0 ]] || parts=(linux windows python nuget)
mkdir -p "$dist"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

skip() { echo "package.sh: $1: SKIPPED: $2"; }
have() { command -v "$1" >/dev/null 2>&1; }

# The packages' dates (the Debian changelogs) are the commit's, so that two builds of one
# commit, on two architectures too, give the same files.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
  export SOURCE_DATE_EPOCH
fi

# The Linux libraries and tool, built once with debug information (-g changes no generated
# code) so the packages can be stripped and the debug files kept apart, and with their glibc
# calls bound to the oldest symbol versions (VELDRA_GLIBC_BASELINE), so that the wheel and the
# NuGet package load on Linux systems older than this one.
linux_tree() {
  [[ -n "${linux_built:-}" ]] && return 0
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG -g" "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g" \
    -DCMAKE_INSTALL_PREFIX=/usr -DVELDRA_DEBIAN=ON -DVELDRA_STATIC_LIBRARIES=ON -DVELDRA_GLIBC_BASELINE=ON \
    -DVELDRA_BUILD_TESTS=OFF -DVELDRA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$linux_build" -j"$jobs" >/dev/null
  linux_built=1
}

# The shared libraries of the Linux tree under their sonames (libVeldraDLL.so.1, libveldra.so.2),
# found through their namelinks: the tree keeps the files of an earlier soname.
linux_libraries() {
  local link
  for link in "$linux_build"/src/lib*.so; do
    echo "$linux_build/src/$(objdump -p "$link" | sed -n 's/^ *SONAME *//p')"
  done
}

package_linux() {
  local missing=() tool
  for tool in cpack dpkg-deb dpkg-gensymbols dpkg-shlibdeps objcopy readelf; do have "$tool" || missing+=("$tool"); done
  if [[ ${#missing[@]} -gt 0 ]]; then skip linux "${missing[*]} not found"; return 0; fi
  linux_tree
  rm -rf "$linux_build/packages"
  (cd "$linux_build" && cpack -G "DEB;TGZ" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; return 1; }
  local deb name
  rm -f "$dist"/*.deb "$dist"/veldra-*-Linux.tar.gz "$dist"/veldra-*-linux-*-debug.tar.gz
  # What cpack cannot say in the control files is added to the unpacked packages.
  for deb in "$linux_build"/packages/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    rm -rf "$work/repack"
    dpkg-deb -R "$deb" "$work/repack"
    # cpack gives library packages postinst and postrm scripts that call ldconfig; the
    # ldconfig trigger (cmake/debian/triggers) does that job, so the scripts go.
    if [[ -f "$work/repack/DEBIAN/triggers" ]]; then
      rm -f "$work/repack/DEBIAN/postinst" "$work/repack/DEBIAN/postrm"
    fi
    case "$name" in
      libveldra-dev|libveldra*[0-9])
        # The libraries and everything of -dev that differs between architectures lie under
        # /usr/lib/<multiarch>; the rest (headers, documentation) is the same file on every
        # architecture, so the packages of two architectures can be installed together.
        sed -i '/^Architecture:/a Multi-Arch: same' "$work/repack/DEBIAN/control" ;;
    esac
    # The library packages' symbols files, from cmake/debian/<library>.symbols, which the
    # libraries' exports must match.
    if [[ "$name" == libveldra*[0-9] ]]; then
      "$root/scripts/debian-symbols.sh" check "$work/repack" "$name" || return 1
    fi
    dpkg-deb --root-owner-group -Zxz -b "$work/repack" "$dist/$(basename "$deb")" >/dev/null
    echo "package.sh: dist/$(basename "$deb") ($name)"
  done
  cp "$linux_build"/packages/*.tar.gz "$dist/"
  echo "package.sh: dist/$(basename "$linux_build"/packages/*.tar.gz)"

  # Debug files under their build ids, as gdb looks for them in /usr/lib/debug/.build-id.
  local stage=$work/unstripped debug=$work/debug file id arch
  rm -rf "$stage" "$debug"
  DESTDIR="$stage" cmake --install "$linux_build" >/dev/null
  while IFS= read -r file; do
    id=$(readelf -n "$file" 2>/dev/null | sed -n 's/^ *Build ID: *//p')
    [[ -n "$id" ]] || continue
    mkdir -p "$debug/usr/lib/debug/.build-id/${id:0:2}"
    objcopy --only-keep-debug --compress-debug-sections "$file" "$debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  done < <(find "$stage" -type f \( -name '*.so.*' -o -path '*/bin/*' \))
  arch=$(dpkg --print-architecture 2>/dev/null || uname -m)
  tar -C "$debug" --owner=0 --group=0 -czf "$dist/veldra-$version-linux-$arch-debug.tar.gz" usr
  echo "package.sh: dist/veldra-$version-linux-$arch-debug.tar.gz"
}

# Strips a Windows DLL in place, keeping its debug information in $2 with a link to it.
strip_dll() {
  local dll=$1 debug=$2 prefix=$3
  "$prefix-objcopy" --only-keep-debug "$dll" "$debug"
  "$prefix-strip" --strip-debug --strip-unneeded "$dll"
  (cd "$(dirname "$debug")" && "$prefix-objcopy" --add-gnu-debuglink="$(basename "$debug")" "$dll")
}

windows_build() {
  [[ -n "${windows_built:-}" ]] && return 0
  local preset
  for preset in windows-x64 windows-x86; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs" >/dev/null
  done
  windows_built=1
}

package_windows() {
  if ! have x86_64-w64-mingw32-g++ || ! have i686-w64-mingw32-g++; then
    skip windows "the mingw-w64 cross compilers are missing"; return 0
  fi
  windows_build
  local name=veldra-$version-windows stage arch build prefix component dll
  stage=$work/$name
  rm -rf "$stage"
  mkdir -p "$stage/examples" "$stage/bindings"
  for arch in x64 x86; do
    if [[ $arch == x64 ]]; then build=$root/build-win-x86_64; prefix=x86_64-w64-mingw32
    else build=$root/build-win-i686; prefix=i686-w64-mingw32; fi
    for component in Runtime CoreRuntime Development; do
      cmake --install "$build" --prefix "$stage/$arch" --component "$component" >/dev/null
    done
    mkdir -p "$stage/$arch/debug"
    for dll in "$stage/$arch"/bin/*.dll; do
      strip_dll "$dll" "$stage/$arch/debug/$(basename "$dll").debug" "$prefix"
    done
    rm -rf "$stage/$arch/share"
  done
  cp "$root/LICENSE" "$root/README.md" "$root/CHANGELOG.md" "$stage/"
  mkdir -p "$stage/docs"
  cp "$root"/docs/*.md "$root"/docs/*.png "$root"/docs/*.svg "$stage/docs/"
  cp "$root"/examples/*.c "$stage/examples/"
  # The headers are the same on every platform, and so is their reference.
  if have doxygen; then
    linux_tree
    mkdir -p "$stage/doc"
    cp -r "$linux_build/docs/api/html" "$stage/doc/api"
  else
    skip "windows: the API reference" "doxygen not found"
  fi
  mkdir -p "$stage/bindings/python" "$stage/bindings/csharp"
  cp -r "$root"/bindings/python/{veldra,tests,pyproject.toml,setup.py,README.md} "$stage/bindings/python/"
  cp "$root"/bindings/csharp/*.cs "$root"/bindings/csharp/*.csproj "$root"/bindings/csharp/*.nuspec "$stage/bindings/csharp/" 2>/dev/null || true
  find "$stage/bindings" -name __pycache__ -prune -exec rm -rf {} +
  rm -f "$dist/$name.zip"
  (cd "$work" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")
  echo "package.sh: dist/$name.zip"
}

# Debian's Python with its setuptools and wheel builds the wheel, offline.
python=${VELDRA_PYTHON:-/usr/bin/python3}
package_python() {
  if ! "$python" -c 'import setuptools, wheel' 2>/dev/null || ! "$python" -m pip --version >/dev/null 2>&1; then
    skip python "$python lacks setuptools, wheel or pip (python3-setuptools, python3-wheel, python3-pip)"; return 0
  fi
  linux_tree
  local stage=$work/python lib
  rm -rf "$stage" && mkdir -p "$stage"
  cp -r "$root"/bindings/python/{pyproject.toml,setup.py,README.md,veldra} "$root/LICENSE" "$stage/"
  find "$stage" -name __pycache__ -prune -exec rm -rf {} +
  # Only this build's libraries go in, not whatever a developer left beside the module.
  find "$stage/veldra" \( -name '*.so*' -o -name '*.dll' -o -name '*.dylib' \) -delete
  while IFS= read -r lib; do
    cp -L "$lib" "$stage/veldra/$(basename "$lib")"
    strip --strip-unneeded "$stage/veldra/$(basename "$lib")"
  done < <(linux_libraries)
  # The tag says which Linux systems the wheel runs on: manylinux_2_Y for glibc 2.Y, the newest
  # glibc symbol version the libraries refer to. pip knows no tag below manylinux_2_17.
  local floor=2.17 needed machine
  needed=$(objdump -T "$stage"/veldra/*.so.* | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' |
           sort -V | tail -n 1)
  [[ -n "$needed" ]] || { echo "package.sh: python: no glibc symbol versions in the libraries" >&2; return 1; }
  [[ "$(printf '%s\n' "$needed" "$floor" | sort -V | tail -n 1)" == "$floor" ]] || floor=$needed
  machine=$(uname -m)
  rm -f "$dist"/veldra-*.whl
  (cd "$stage" && VELDRA_WHEEL_PLATFORM="manylinux_${floor//./_}_$machine" \
     "$python" -m pip wheel --quiet --no-deps --no-build-isolation --no-index -w "$dist" .) || return 1
  echo "package.sh: dist/$(cd "$dist" && ls veldra-*.whl)"
}

# The managed assembly (mcs) and the three native runtimes, packed by Debian's nuget under Mono.
package_nuget() {
  local tool missing=()
  for tool in mcs mono nuget x86_64-w64-mingw32-strip i686-w64-mingw32-strip; do have "$tool" || missing+=("$tool"); done
  if [[ ${#missing[@]} -gt 0 ]]; then skip nuget "${missing[*]} not found"; return 0; fi
  linux_tree
  windows_build
  local stage=$work/nuget rid build lib prefix folder
  rm -rf "$stage" && mkdir -p "$stage/lib/net472"
  for folder in build buildTransitive; do
    mkdir -p "$stage/$folder" && cp "$root/bindings/csharp/Veldra.targets" "$stage/$folder/Veldra.targets"
  done
  "$root/bindings/csharp/build.sh" "$stage/lib/net472"
  for rid in win-x64 win-x86; do
    mkdir -p "$stage/runtimes/$rid/native"
    if [[ $rid == win-x64 ]]; then build=$root/build-win-x86_64; prefix=x86_64-w64-mingw32
    else build=$root/build-win-i686; prefix=i686-w64-mingw32; fi
    for lib in VeldraDLL.dll veldra.dll; do
      [[ -f "$build/src/$lib" ]] || continue
      cp "$build/src/$lib" "$stage/runtimes/$rid/native/"
      "$prefix-strip" --strip-debug --strip-unneeded "$stage/runtimes/$rid/native/$lib"
    done
  done
  # .NET and Mono look for lib<name>.so: the runtime folder holds the libraries under that name.
  mkdir -p "$stage/runtimes/linux-x64/native"
  while IFS= read -r lib; do
    lib=$(basename "$lib")
    cp -L "$linux_build/src/$lib" "$stage/runtimes/linux-x64/native/${lib%%.so.*}.so"
    strip --strip-unneeded "$stage/runtimes/linux-x64/native/${lib%%.so.*}.so"
  done < <(linux_libraries)
  cp "$root/LICENSE" "$root/bindings/csharp/Veldra.nuspec" "$stage/"
  rm -f "$dist"/Veldra.*.nupkg
  (cd "$stage" && HOME=$work nuget pack Veldra.nuspec -Version "$version" -OutputDirectory "$dist" \
     -NoPackageAnalysis -NonInteractive >"$work/nuget.log" 2>&1) || { cat "$work/nuget.log"; return 1; }
  echo "package.sh: dist/Veldra.$version.nupkg"
}

for part in "${parts[@]}"; do
  case "$part" in
    linux) package_linux ;;
    windows) package_windows ;;
    python) package_python ;;
    nuget) package_nuget ;;
    *) echo "package.sh: unknown part '$part' (linux, windows, python, nuget)" >&2; exit 2 ;;
  esac
done

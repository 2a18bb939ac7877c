#!/usr/bin/env bash
# The packages as hosts and distributions take them: scripts/package.sh fills dist/, then
#   .deb     lintian (no error), shlibs, symbols files (held to the exports by dpkg-gensymbols)
#            and the ldconfig trigger in the runtime packages, Multi-Arch: same on them and
#            -dev, Depends from dpkg-shlibdeps, stripped binaries with their debug files apart,
#            multiarch paths, copyright and changelog in each, a man page per command and
#            veldra-columns(5) with their HTML, the API reference in -dev; installed for
#            real with dpkg -i (as root) and man veldra-batch read, a C host built with pkg-config, a C++ host with
#            find_package and a C-only project on the static libraries against the system
#            install, dpkg-shlibdeps on the host; the runtime package alone with the example
#            host that loads the library at run time
#   .tar.gz  the licence; unpacked into an odd folder, hosts built there with pkg-config and
#            find_package
#   zip      the API reference, stripped DLLs with separate debug files, both import libraries per architecture,
#            the CMake package choosing the MSVC-style one for MSVC-ABI hosts, the licence in
#            the version resources, headers, bindings, examples
#   wheel    its manylinux tag against the glibc symbol versions its libraries need, their
#            results bit for bit those of the build's libraries; installed offline into a fresh
#            venv and tested from outside the repository
#   nupkg    the assembly, the three native runtimes and the build targets; the Mono test
#            against its assembly, and a packages.config project built on the package that runs
#            with no library installed or on any library path
# Whatever lacks its tools is skipped with the reason.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
version=$(sed -n 's/^#define VELDRA_VERSION_STRING "\(.*\)"/\1/p' "$root/include/veldra/version.h")
major=${version%%.*}
# The build the test suite made (scripts/test.sh), whose libraries the packaged ones must match.
build=${VELDRA_BUILD_DIR:-$root/build}
status=0
work=$(mktemp -d)
installed=()
cleanup() {
  if [[ ${#installed[@]} -gt 0 ]]; then dpkg --purge "${installed[@]}" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; status=1; }
have() { command -v "$1" >/dev/null 2>&1; }

echo "== scripts/package.sh"
"$root/scripts/package.sh" >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "package.sh"; }
grep -E 'SKIPPED' "$work/package.log"

arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
runtime=$dist/libveldradll1_${version}_$arch.deb
dev=$dist/libveldra-dev_${version}_$arch.deb
tools=$dist/veldra_${version}_$arch.deb
core=$dist/libveldra${major}_${version}_$arch.deb
debs=("$runtime" "$dev" "$tools")
[[ -f "$core" ]] && debs+=("$core")

if [[ -f "$runtime" ]]; then
  echo "== Debian packages"
  for deb in "${debs[@]}"; do
    [[ -f "$deb" ]] || { fail "dist/ lacks $(basename "$deb")"; continue; }
    pkg=$(dpkg-deb -f "$deb" Package)
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for doc in copyright changelog.gz; do
      grep -qx "./usr/share/doc/$pkg/$doc" <<<"$contents" || fail "$pkg lacks /usr/share/doc/$pkg/$doc"
    done
    echo "$pkg: Depends: $(dpkg-deb -f "$deb" Depends)"
  done
  for deb in "$runtime" "$core"; do
    [[ -f "$deb" ]] || continue
    pkg=$(dpkg-deb -f "$deb" Package)
    rm -rf "$work/ctl" "$work/x-$pkg" && mkdir -p "$work/ctl" && dpkg-deb -e "$deb" "$work/ctl"
    dpkg-deb -x "$deb" "$work/x-$pkg"
    soname=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed -n "s|^\./usr/lib/$multiarch/\(lib[^/]*\.so\.[0-9]*\)$|\1|p")
    shlibs=$(cat "$work/ctl/shlibs" 2>/dev/null)
    # The package is named after the soname: libVeldraDLL.so.1 -> libveldradll1.
    expected=$(sed 's/\.so\./''/; s/^\(.*\)$/\L\1/' <<<"$soname")
    [[ "$pkg" == "$expected" ]] || fail "$pkg is not named after its soname $soname"
    [[ "$shlibs" == *"$pkg (>= $version)"* ]] && echo "$pkg shlibs: $shlibs" || fail "$pkg shlibs: '$shlibs'"
    grep -qx 'activate-noawait ldconfig' "$work/ctl/triggers" 2>/dev/null && echo "$pkg: ldconfig trigger" ||
      fail "$pkg has no ldconfig trigger"
    [[ ! -e "$work/ctl/postinst" ]] || fail "$pkg has a postinst (the trigger is enough)"
    # The symbols file lists exactly what the library exports, each symbol with its version
    # node, and is the list kept in cmake/debian (scripts/package.sh held the library to it).
    if [[ ! -f "$work/ctl/symbols" ]]; then
      fail "$pkg has no symbols file"
    else
      exported=$(objdump -T "$work/x-$pkg/usr/lib/$multiarch/$soname" |
                 awk '$2 == "g" && $NF != "" && $(NF-1) ~ /^[A-Z]/ && $0 !~ /\*UND\*/ {print $NF "@" $(NF-1)}' | sort)
      listed=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$work/ctl/symbols" | sort)
      if [[ "$exported" == "$listed" && "$(head -n 1 "$work/ctl/symbols")" == "$soname $pkg #MINVER#" ]]; then
        echo "$pkg symbols: $(grep -c '^ ' "$work/ctl/symbols") symbols of $soname, as the library exports them"
      else
        fail "$pkg symbols file and the library's exports differ:"
        diff <(echo "$exported") <(echo "$listed") | head -n 20
      fi
      list=$root/cmake/debian/${soname%%.so.*}.symbols
      cmp -s <(grep -v '^#' "$work/ctl/symbols") <(grep -v '^#' "$list") ||
        fail "$pkg symbols file is not cmake/debian/$(basename "$list")"
      # The package build's check refuses a list with a symbol missing, or one too many.
      for change in missing extra; do
        rm -rf "$work/lists" "$work/tree-$pkg" && mkdir -p "$work/lists" && dpkg-deb -R "$deb" "$work/tree-$pkg"
        if [[ $change == missing ]]; then
          grep -vF " $(head -n 1 <<<"$listed") " "$list" >"$work/lists/$(basename "$list")"
        else
          cat "$list" >"$work/lists/$(basename "$list")"
          echo " veldra_not_exported@Nothing 1.0.0" >>"$work/lists/$(basename "$list")"
        fi
        if "$root/scripts/debian-symbols.sh" check "$work/tree-$pkg" "$pkg" "$work/lists" >"$work/gensymbols.log" 2>&1; then
          fail "$pkg: the symbols check accepts a list with a symbol $change"
        else
          echo "$pkg: a list with a symbol $change is refused ($(grep -c '^[-+] ' "$work/gensymbols.log") line of difference)"
        fi
      done
    fi
    # dpkg-shlibdeps' floor: the newest glibc symbol version the library refers to.
    floor=$(objdump -T "$work/ctl/../x-$pkg/usr/lib/$multiarch/$soname" 2>/dev/null | grep -o 'GLIBC_[0-9.]*' |
            sed 's/GLIBC_//' | sort -V | tail -n 1)
    dpkg-deb -f "$deb" Depends | grep -qF "libc6 (>= $floor)" && echo "$pkg: libc6 (>= $floor), its newest glibc symbol" ||
      fail "$pkg Depends '$(dpkg-deb -f "$deb" Depends)' lacks libc6 (>= $floor), its newest glibc symbol"
  done
  # Every library the tool needs is in its Depends: the core's own package, libssl3 for libcrypto.
  rm -rf "$work/tool" && dpkg-deb -x "$tools" "$work/tool"
  for needed in $(readelf -d "$work/tool/usr/bin/veldra" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    case "$needed" in
      libveldra.so.*) want="libveldra${major} (>= $version)" ;;
      libcrypto.so.3) want="libssl3" ;;
      libstdc++.so.*) want="libstdc++6" ;;
      libc.so.*|libm.so.*) want="libc6" ;;
      *) continue ;;
    esac
    dpkg-deb -f "$tools" Depends | grep -qF "$want" || fail "veldra needs $needed but its Depends lack $want"
  done
  # A man page and its HTML for every page source, and the pages read as man reads them.
  tool_files=$(dpkg-deb -c "$tools" | awk '{print $6}')
  man_pages=0
  for source in "$root"/docs/man/*.md; do
    page=$(basename "$source" .md)
    grep -qx "./usr/share/man/man${page##*.}/$page.gz" <<<"$tool_files" || fail "veldra lacks the man page $page"
    grep -qx "./usr/share/doc/veldra/man/$page.html" <<<"$tool_files" || fail "veldra lacks $page.html"
    man_pages=$((man_pages + 1))
  done
  if have man; then
    page=$(MANWIDTH=80 man -l "$work/tool/usr/share/man/man1/veldra-batch.1.gz" 2>&1)
    grep -q -- '-j, --jobs N' <<<"$page" && grep -q '^NAME' <<<"$page" && echo "veldra: $man_pages man pages with their HTML; man -l veldra-batch.1.gz reads" ||
      fail "man -l veldra-batch.1.gz: $(head -n 5 <<<"$page")"
  fi
  dev_files=$(dpkg-deb -c "$dev" | awk '{print $6}')
  if grep -qx './usr/share/doc/libveldra-dev/api/index.html' <<<"$dev_files" &&
      grep -qx './usr/share/doc/libveldra-dev/api/core_8h.html' <<<"$dev_files"; then
    echo "libveldra-dev: API reference in /usr/share/doc/libveldra-dev/api ($(grep -c '^\./usr/share/doc/libveldra-dev/api/.*\.html$' <<<"$dev_files") pages)"
  else
    fail "libveldra-dev has no API reference in /usr/share/doc/libveldra-dev/api"
  fi

  # Stripped, with the debug information in the debug files under the same build ids.
  rm -rf "$work/x" && mkdir -p "$work/x"
  for deb in "${debs[@]}"; do [[ -f "$deb" ]] && dpkg-deb -x "$deb" "$work/x"; done
  tar -xzf "$dist/veldra-$version-linux-$arch-debug.tar.gz" -C "$work/x" 2>/dev/null ||
    fail "no debug files dist/veldra-$version-linux-$arch-debug.tar.gz"
  for bin in "$work/x/usr/lib/$multiarch"/lib*.so.*.* "$work/x/usr/bin/veldra"; do
    [[ -f "$bin" ]] || continue
    if readelf -S "$bin" | grep -q '\.debug_info'; then fail "$(basename "$bin") is not stripped"; fi
    id=$(readelf -n "$bin" | sed -n 's/^ *Build ID: *//p')
    if readelf -S "$work/x/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" 2>/dev/null | grep -q '\.debug_info'; then
      echo "$(basename "$bin"): stripped, debug file .build-id/${id:0:2}/${id:2}.debug"
    else
      fail "$(basename "$bin") has no debug file for build id $id"
    fi
  done
  [[ -L "$work/x/usr/lib/$multiarch/libVeldraDLL.so" ]] && echo "multiarch: /usr/lib/$multiarch" ||
    fail "no libVeldraDLL.so namelink in /usr/lib/$multiarch"
  # Multi-Arch: same lets the packages of two architectures be installed together: everything
  # they hold outside /usr/lib/<multiarch> is the same file on each.
  for deb in "$runtime" "$core" "$dev"; do
    [[ -f "$deb" ]] || continue
    pkg=$(dpkg-deb -f "$deb" Package)
    [[ "$(dpkg-deb -f "$deb" Multi-Arch)" == same ]] && echo "$pkg: Multi-Arch: same" || fail "$pkg is not Multi-Arch: same"
    outside=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | grep -v "^\./usr/lib/$multiarch/" |
              grep -v -e '^\./usr/include/' -e "^\./usr/share/doc/$pkg/" || true)
    [[ -z "$outside" ]] || fail "$pkg (Multi-Arch: same) holds files outside the multiarch, include and doc folders: $outside"
  done

  if have lintian; then
    # --fail-on error: warnings are listed but do not fail; none are expected today.
    if lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1; then
      echo "lintian: no errors ($(grep -c '^W:' "$work/lintian.log") warnings)"
    else
      fail "lintian:"; cat "$work/lintian.log"
    fi
    grep '^W:' "$work/lintian.log"
  else
    echo "lintian: SKIPPED: lintian not found (scripts/install-deps.sh package)"
  fi

  # Installed for real: the hosts find the library without any path given.
  if [[ $(id -u) -ne 0 ]]; then
    echo "dpkg -i: SKIPPED: not root"
  elif dpkg-query -W -f='${Status}' libveldradll1 2>/dev/null | grep -q installed; then
    echo "dpkg -i: SKIPPED: a Veldra package is already installed on this machine"
  elif ! dpkg -i "${debs[@]}" >"$work/dpkg.log" 2>&1; then
    fail "dpkg -i:"; cat "$work/dpkg.log"; dpkg --purge libveldra-dev veldra libveldradll1 "libveldra$major" >/dev/null 2>&1
  else
    for deb in "${debs[@]}"; do installed+=("$(dpkg-deb -f "$deb" Package)"); done
    echo "dpkg -i: ${installed[*]}"
    if ! cc -std=c99 -pedantic-errors "$root/tests/consumer/consumer.c" $(pkg-config --cflags --libs veldra) -lm \
        -o "$work/pc-host" 2>"$work/cc.log"; then
      fail "C host with pkg-config against the system install:"; cat "$work/cc.log"
    elif out=$("$work/pc-host"); then
      echo "C host, pkg-config --libs veldra ($(pkg-config --libs veldra | xargs)): $out"
    else
      fail "C host: $out"
    fi
    if cmake -S "$root/tests/consumer" -B "$work/cxx-host" >"$work/cxx.log" 2>&1 &&
        cmake --build "$work/cxx-host" >>"$work/cxx.log" 2>&1 && out=$("$work/cxx-host/consumer_cxx"); then
      echo "C++ host, find_package(Veldra) from /usr: $out"
    else
      fail "C++ host with find_package against the system install:"; tail -n 20 "$work/cxx.log"
    fi
    # The -dev package's static library: a host linked with it needs no Veldra library at run time.
    if [[ ! -x "$work/cxx-host/consumer_static" ]]; then
      fail "no Veldra::VeldraDLLStatic in the installed CMake package"
    elif readelf -d "$work/cxx-host/consumer_static" | grep -q 'libVeldraDLL'; then
      fail "the static host still needs libVeldraDLL.so"
    elif out=$("$work/cxx-host/consumer_static"); then
      echo "static host (Veldra::VeldraDLLStatic, no libVeldraDLL.so needed): $out"
    else
      fail "static host: $out"
    fi
    # A project of C alone on the static libraries: the C compiler's driver links it.
    if cmake -S "$root/tests/consumer/c-only" -B "$work/c-host" >"$work/c-host.log" 2>&1 &&
        cmake --build "$work/c-host" >>"$work/c-host.log" 2>&1 && out=$("$work/c-host/core_static"); then
      echo "LANGUAGES C project, Veldra::CoreStatic from /usr: $out"
    else
      fail "LANGUAGES C project with Veldra::CoreStatic against the system install:"; tail -n 20 "$work/c-host.log"
      echo "${out:-}"
    fi
    # A Debian-packaged host's Depends, as its own package build would compute them: from the
    # symbols file, the version that first had the one export the host calls.
    mkdir -p "$work/host/debian"
    printf 'Source: host\n\nPackage: host\nArchitecture: any\n' >"$work/host/debian/control"
    since=$(sed -n 's/^ CalculateTrajectory@[^ ]* //p' "$root/cmake/debian/libVeldraDLL.symbols")
    if deps=$(cd "$work/host" && dpkg-shlibdeps -O "$work/pc-host" 2>&1) && [[ "$deps" == *"libveldradll1 (>= $since)"* ]]; then
      echo "dpkg-shlibdeps on the C host: $deps"
    else
      fail "dpkg-shlibdeps on the C host: '$deps', not libveldradll1 (>= $since)"
    fi
    out=$(veldra shot --speed 167 --vla 10.9 --spin 2600 2>&1) && grep -q '281.06' <<<"$out" &&
      echo "installed veldra shot: carry 281.06 yd" || fail "installed veldra: $out"
    if have man; then
      # man finds the installed page by its name, as a user types it.
      page=$(MANWIDTH=80 man veldra-batch 2>&1)
      grep -q -- '-j, --jobs N' <<<"$page" && echo "man veldra-batch: $(man -w veldra-batch)" ||
        fail "man veldra-batch after dpkg -i: $(head -n 3 <<<"$page")"
    fi
    dpkg --purge "${installed[@]}" >/dev/null 2>&1 && installed=() && echo "dpkg --purge: removed again"

    # The runtime package alone, as a simulator's users have it: no namelink libVeldraDLL.so
    # (that is -dev's), so the example host loads the library by its soname.
    pkg=$(dpkg-deb -f "$runtime" Package)
    if ! cc -std=c99 -pedantic-errors -I"$root/include" "$root/examples/host_example.c" -ldl \
        -o "$work/host-example" 2>"$work/cc.log"; then
      fail "examples/host_example.c does not build:"; cat "$work/cc.log"
    elif ! dpkg -i "$runtime" >"$work/dpkg.log" 2>&1; then
      fail "dpkg -i $(basename "$runtime"):"; cat "$work/dpkg.log"
    else
      installed=("$pkg")
      [[ ! -e "/usr/lib/$multiarch/libVeldraDLL.so" ]] || fail "$pkg alone installs the namelink libVeldraDLL.so"
      if out=$(cd / && env -u LD_LIBRARY_PATH "$work/host-example" 2>&1) && grep -q '^carry 281.06 yd' <<<"$out"; then
        echo "host_example on $pkg alone: $(head -n 1 <<<"$out")"
      else
        fail "host_example on $pkg alone: $out"
      fi
      dpkg --purge "$pkg" >/dev/null 2>&1 && installed=()
      # Without any library it names what it tried, and fails.
      if out=$(cd / && env -u LD_LIBRARY_PATH "$work/host-example" 2>&1); then
        fail "host_example ran with no library installed: $out"
      elif grep -q 'libVeldraDLL.so.1:' <<<"$out" && grep -q 'LD_LIBRARY_PATH' <<<"$out"; then
        echo "host_example with no library: exit 1, $(tr '\n' ' ' <<<"$out" | tr -s ' ' | cut -c1-110)..."
      else
        fail "host_example with no library does not say what it tried: '$out'"
      fi
    fi
  fi

  tgz=$dist/veldra-$version-Linux.tar.gz
  tar -tzf "$tgz" | grep -q '/copyright$' && echo ".tar.gz: licence in share/doc" || fail ".tar.gz has no licence"
  # Unpacked anywhere, here into a folder with a space and a comma in its name: the .pc files
  # find their prefix from where they lie, the CMake package too.
  odd="$work/odd place, unpacked"
  mkdir -p "$odd" && tar -xzf "$tgz" -C "$odd"
  top=$(find "$odd" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  pcdir=$top/lib/$multiarch/pkgconfig
  if grep -q '^prefix=/' "$pcdir"/*.pc || ! grep -q '^prefix=${pcfiledir}/' "$pcdir/veldra.pc"; then
    fail ".tar.gz: the .pc files name a fixed prefix: $(grep -h '^prefix=' "$pcdir"/*.pc | sort -u | xargs)"
  fi
  # pkg-config escapes the space for the shell, which eval reads back.
  for pc in "veldra consumer.c pc-odd" "veldra-core core_static.c pc-odd-core"; do
    read -r module source program <<<"$pc"
    flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs "$module")
    eval "libdir=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir "$module")"
    if ! eval "cc -std=c99 -pedantic-errors \"\$root/tests/consumer/$source\" $flags -lm -o \"\$work/$program\"" 2>"$work/cc.log"; then
      fail ".tar.gz in an odd folder: a C host with pkg-config $module does not build:"; cat "$work/cc.log"
    elif out=$(LD_LIBRARY_PATH="$libdir" "$work/$program") &&
         LD_LIBRARY_PATH="$libdir" ldd "$work/$program" | grep -qF "$odd/"; then
      echo ".tar.gz in '$(basename "$odd")': pkg-config $module: $out"
    else
      fail ".tar.gz in an odd folder: the pkg-config $module host: $out"
    fi
  done
  if cmake -S "$root/tests/consumer/c-only" -B "$work/c-odd" -DCMAKE_PREFIX_PATH="$top" >"$work/c-odd.log" 2>&1 &&
      cmake --build "$work/c-odd" >>"$work/c-odd.log" 2>&1 && out=$("$work/c-odd/core_static"); then
    echo ".tar.gz in '$(basename "$odd")': find_package(Veldra COMPONENTS CoreStatic): $out"
  else
    fail ".tar.gz in an odd folder: find_package consumer:"; tail -n 20 "$work/c-odd.log"
  fi
else
  echo "Debian packages: SKIPPED: not built (see package.sh above)"
fi

zip=$dist/veldra-$version-windows.zip
if [[ -f "$zip" ]]; then
  echo "== Windows zip"
  rm -rf "$work/zip" && mkdir -p "$work/zip" && (cd "$work/zip" && cmake -E tar xf "$zip")
  z=$work/zip/veldra-$version-windows
  for f in LICENSE README.md CHANGELOG.md docs/hosts.md docs/explorer-1280.png examples/host_example.c bindings/python/veldra/__init__.py bindings/csharp/Veldra.cs \
           doc/api/index.html doc/api/core_8h.html doc/api/veldra_8h.html; do
    [[ -e "$z/$f" ]] || fail "the zip lacks $f"
  done
  for arch in x64 x86; do
    for f in bin/VeldraDLL.dll lib/libVeldraDLL.dll.a lib/VeldraDLL.lib lib/VeldraDLL.def \
             lib/cmake/Veldra/VeldraConfig.cmake include/veldra/veldra.h include/veldra/block.h debug/VeldraDLL.dll.debug \
             bin/veldra.dll lib/libveldra.dll.a lib/veldra.lib lib/veldra.def include/veldra/core.h; do
      [[ -e "$z/$arch/$f" ]] || fail "the zip lacks $arch/$f"
    done
    for dll in "$z/$arch"/bin/*.dll; do
      sections=$(x86_64-w64-mingw32-objdump -h "$dll" 2>/dev/null | grep -c '\.debug_' || true)
      [[ "$sections" -eq 0 ]] || fail "$arch/$(basename "$dll") has $sections debug sections"
      x86_64-w64-mingw32-objdump -h "$z/$arch/debug/$(basename "$dll").debug" 2>/dev/null | grep -q '\.debug_info' ||
        fail "$arch/debug/$(basename "$dll").debug has no debug information"
      strings -el "$dll" | grep -q 'MIT licence' || fail "$arch/$(basename "$dll") version resource lacks the licence"
      echo "$arch/bin/$(basename "$dll"): $(stat -c %s "$dll") bytes, no debug sections, licence in the version resource"
    done
  done
  # The CMake package as an x86 host's toolchain sees it: MSVC-ABI hosts get the MSVC-style
  # import library (lld-link /safeseh refuses mingw's), mingw hosts mingw's.
  mkdir -p "$work/probe"
  cat >"$work/probe/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(probe NONE)
set(WIN32 1)
set(MSVC ${PROBE_MSVC})
find_package(Veldra CONFIG REQUIRED PATHS ${PROBE_PREFIX} NO_DEFAULT_PATH)
get_target_property(implib Veldra::${PROBE_TARGET} IMPORTED_IMPLIB_RELEASE)
message(STATUS "implib=${implib}")
EOF
  for probe in "1 VeldraDLL VeldraDLL.lib" "0 VeldraDLL libVeldraDLL.dll.a" "1 Core veldra.lib" "0 Core libveldra.dll.a"; do
    read -r msvc target want <<<"$probe"
    rm -rf "$work/probe/build"
    implib=$(cmake -S "$work/probe" -B "$work/probe/build" -DPROBE_MSVC="$msvc" -DPROBE_TARGET="$target" -DPROBE_PREFIX="$z/x86" 2>&1 |
             sed -n 's/^-- implib=//p')
    [[ "$implib" == */x86/lib/$want ]] && echo "CMake package, x86 host with MSVC=$msvc: Veldra::$target -> $want" ||
      fail "CMake package gives an x86 host with MSVC=$msvc for Veldra::$target '$implib', not $want"
  done
else
  echo "Windows zip: SKIPPED: not built (see package.sh above)"
fi

wheel=$(ls "$dist"/veldra-"$version"-py3-none-*.whl 2>/dev/null | head -n 1)
python=${VELDRA_PYTHON:-/usr/bin/python3}
if [[ -z "$wheel" ]]; then
  echo "wheel: SKIPPED: not built (see package.sh above)"
elif ! "$python" -m venv --system-site-packages "$work/venv" >/dev/null 2>&1; then
  echo "wheel: SKIPPED: $python cannot make a venv (python3-venv)"
else
  echo "== wheel $(basename "$wheel")"
  # (The venv sees the system's packages so that numpy, when Debian's is installed, is there.)
  unzip -l "$wheel" | grep -q 'veldra/libVeldraDLL.so.1$' || fail "the wheel lacks libVeldraDLL.so.1"
  unzip -l "$wheel" | grep -q "veldra/libveldra.so.$major\$" || fail "the wheel lacks libveldra.so.$major"
  unzip -l "$wheel" | grep -q 'veldra/py.typed$' || fail "the wheel lacks py.typed"
  unzip -l "$wheel" | grep -q 'dist-info/LICENSE$' || fail "the wheel lacks the licence"
  # The tag is manylinux_2_Y for the newest glibc symbol version its libraries refer to (pip
  # knows none below 2_17): a library that needs a newer glibc than the tag says fails here.
  rm -rf "$work/wheel-libs" && mkdir -p "$work/wheel-libs" && unzip -q -j "$wheel" 'veldra/*.so*' -d "$work/wheel-libs"
  tag=$(basename "$wheel" .whl)
  tag=${tag##*-}
  needed=$(objdump -T "$work/wheel-libs"/* | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
  expected=$(printf '%s\n' "${needed:-0}" 2.17 | sort -V | tail -n 1)
  # The libraries are meant for systems of glibc 2.28 on: a function whose newer symbol version
  # creeps in is bound to its first one in src/glibc_baseline.h.
  ceiling=2.28
  if [[ "$(printf '%s\n' "${needed:-0}" "$ceiling" | sort -V | tail -n 1)" != "$ceiling" ]]; then
    fail "the wheel's libraries need glibc $needed, newer than $ceiling:" \
      "$(objdump -T "$work/wheel-libs"/* | grep -E "GLIBC_$needed\b" | awk '{print $NF}' | sort -u | xargs)"
  fi
  if [[ "$tag" != "manylinux_${expected//./_}_$(uname -m)" ]]; then
    fail "wheel tagged $tag, but its libraries need glibc ${needed:-?}: manylinux_${expected//./_}_$(uname -m)"
  else
    echo "wheel: $tag, the newest glibc symbol its libraries need is GLIBC_$needed" \
      "(and of the C++ runtime $(objdump -T "$work/wheel-libs"/* | grep -o 'GLIBCXX_[0-9.]*' | sort -V | tail -n 1))"
  fi
  # Bound to those older symbol versions, the libraries compute what the build's libraries
  # compute, bit for bit: shots with wind, altitude, spin axis and a ground phase, through the
  # build's veldra once on its own library and once on the wheel's.
  if [[ ! -x "$build/cli/veldra" ]]; then
    echo "wheel against the build: SKIPPED: no $build/cli/veldra (VELDRA_BUILD_DIR)"
  elif ! LD_LIBRARY_PATH="$work/wheel-libs" ldd "$build/cli/veldra" | grep -q "$work/wheel-libs/libveldra"; then
    fail "the build's veldra does not take the wheel's libveldra from LD_LIBRARY_PATH"
  else
    same=0
    for shot in "--speed 167 --vla 10.9 --spin 2600 --surface fairway" \
                "--speed 95 --vla 24 --hla -3 --spin 8200 --axis 14 --wind-mph 12 --wind-dir 120 --surface green --stimp 12" \
                "--speed 140 --vla 14 --spin 4200 --axis -25 --altitude 5200 --temp 48 --humidity 85 --surface rough" \
                "--speed 60 --vla 45 --spin 1200 --wind-speed 30 --wind-dir 0 --surface green-firm"; do
      # shellcheck disable=SC2086
      ours=$("$build/cli/veldra" shot $shot --format json 2>&1)
      # shellcheck disable=SC2086
      theirs=$(LD_LIBRARY_PATH="$work/wheel-libs" "$build/cli/veldra" shot $shot --format json 2>&1)
      if [[ "$ours" == "$theirs" && "$ours" == *'"bounces"'* ]]; then
        same=$((same + 1))
      else
        fail "veldra shot $shot: the wheel's library gives another result than the build's:"
        diff <(echo "$ours") <(echo "$theirs") | head -n 10
      fi
    done
    echo "wheel's libveldra against $(basename "$build")'s: $same shots with ground phases the same to the last digit"
  fi
  if ! "$work/venv/bin/pip" install --quiet --no-index "$wheel" >"$work/pip.log" 2>&1; then
    fail "pip install --no-index:"; cat "$work/pip.log"
  else
    # From the root folder, with no library path given: the module finds its own library.
    out=$(cd / && env -u VELDRA_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH "$work/venv/bin/python" -c \
      'import veldra; s = veldra.calculate_trajectory(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600); from veldra import core; c = core.shot(dict(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600), block=True); print(veldra.__version__, f"{s.carry_yd:.2f}", f"{c.carry_yd:.2f}", type(c.block).__name__)' 2>&1)
    [[ "$out" == "$version 281.06 281.06 "* ]] && echo "wheel from /: veldra $version, driver carry 281.06 yd from both libraries (block as ${out##* })" ||
      fail "wheel from /: '$out'"
    # The binding's own tests, from a folder outside the repository.
    mkdir -p "$work/pytests" && cp "$root"/bindings/python/tests/*.py "$work/pytests/"
    if (cd "$work/pytests" && env -u VELDRA_LIBRARY -u PYTHONPATH "$work/venv/bin/python" -m unittest -q 2>"$work/pytest.log"); then
      echo "wheel: the binding's tests pass from $(basename "$work")/pytests ($(grep -o 'Ran [0-9]* tests' "$work/pytest.log"))"
    else
      fail "the binding's tests against the wheel:"; cat "$work/pytest.log"
    fi
  fi
fi

nupkg=$dist/Veldra.$version.nupkg
if [[ ! -f "$nupkg" ]]; then
  echo "nupkg: SKIPPED: not built (see package.sh above)"
else
  echo "== $(basename "$nupkg")"
  listing=$(unzip -Z1 "$nupkg")
  for f in lib/net472/Veldra.dll LICENSE runtimes/linux-x64/native/libVeldraDLL.so runtimes/linux-x64/native/libveldra.so \
           runtimes/win-x64/native/VeldraDLL.dll runtimes/win-x64/native/veldra.dll \
           runtimes/win-x86/native/VeldraDLL.dll runtimes/win-x86/native/veldra.dll \
           build/Veldra.targets buildTransitive/Veldra.targets; do
    grep -qx "$f" <<<"$listing" || fail "the nupkg lacks $f"
  done
  rm -rf "$work/nupkg" && mkdir -p "$work/nupkg" && (cd "$work/nupkg" && unzip -q "$nupkg")
  for rid in win-x64 win-x86; do
    for dll in "$work/nupkg/runtimes/$rid/native"/*.dll; do
      x86_64-w64-mingw32-objdump -h "$dll" 2>/dev/null | grep -q '\.debug_' && fail "$rid/$(basename "$dll") carries debug sections"
    done
  done
  echo "nupkg: $(grep -c . <<<"$listing") entries, the assembly under lib/net472, natives for win-x64, win-x86, linux-x64"
  # The Mono test, built against the package's own assembly and run on its Linux natives.
  if out=$("$root/bindings/csharp/run-tests.sh" "$work/nupkg/runtimes/linux-x64/native" "$work/nupkg/lib/net472/Veldra.dll" 2>&1); then
    echo "nupkg: the C# tests against its assembly and natives: $(head -n 1 <<<"$out")"
  else
    fail "the C# tests against the nupkg:"; echo "$out"
  fi
  # A .NET Framework project on the package as packages.config has it (nuget install into a
  # folder of its own), built with xbuild and run with no Veldra library installed and none on
  # a library path: only the package's build targets can have put the natives beside it.
  if ! have xbuild || ! have nuget; then
    echo "nupkg project: SKIPPED: xbuild or nuget not found (scripts/install-deps.sh package)"
  elif /sbin/ldconfig -p | grep -qE 'lib(VeldraDLL|veldra)\.so'; then
    echo "nupkg project: SKIPPED: a Veldra library is installed on this machine, which the test must not find"
  else
    app=$work/mono-app
    rm -rf "$app" && mkdir -p "$app/home" && cp "$root"/tests/consumer/mono/{App.csproj,Program.cs} "$app/"
    if ! (cd "$app" && HOME=$app/home nuget install Veldra -Version "$version" -Source "$dist" \
          -OutputDirectory "$app/packages" -NonInteractive >"$app/nuget.log" 2>&1); then
      fail "nuget install Veldra from dist/:"; cat "$app/nuget.log"
    else
      # The Windows natives follow the platform: AnyCPU takes win-x64's, x86 win-x86's.
      for build_platform in "AnyCPU pei-x86-64" "x86 pei-i386"; do
        read -r platform format <<<"$build_platform"
        out_dir=$app/bin/$platform
        if ! (cd "$app" && HOME=$app/home xbuild /nologo /verbosity:quiet /p:VeldraPackages="$app/packages" \
              /p:VeldraVersion="$version" /p:PlatformTarget="$platform" /p:OutputPath="$out_dir/" \
              /p:IntermediateOutputPath="$app/obj/$platform/" App.csproj >"$app/xbuild.log" 2>&1); then
          fail "xbuild of a project on the nupkg ($platform):"; tail -n 20 "$app/xbuild.log"; continue
        fi
        for native in libVeldraDLL.so libveldra.so VeldraDLL.dll veldra.dll; do
          [[ -f "$out_dir/$native" ]] || fail "the nupkg's build targets put no $native beside the $platform program"
        done
        got=$(x86_64-w64-mingw32-objdump -f "$out_dir/VeldraDLL.dll" 2>/dev/null | sed -n 's/.*file format //p')
        [[ -z "$got" || "$got" == "$format" ]] ||
          fail "the $platform program got the $got VeldraDLL.dll, not the $format one"
      done
      if out=$(cd / && env -u LD_LIBRARY_PATH -u MONO_PATH mono "$app/bin/AnyCPU/App.exe" 2>&1) &&
          [[ "$out" == "carry 281.06 yd, apex 35.09 yd; core $version" ]]; then
        echo "nupkg project (packages.config, xbuild), run from / with no library path: $out"
      else
        fail "the program built on the nupkg: $out"
      fi
    fi
  fi
fi

[[ $status -eq 0 ]] && echo "package tests: all passed"
exit $status

#!/usr/bin/env bash
# Cross-builds VeldraDLL.dll and the core's veldra.dll for x64 and x86 with mingw-w64, checks
# each DLL's export table, imports and version, and runs the Windows host programs under Wine
# (a fresh prefix per run) against blocks computed by the Linux build in $VELDRA_BUILD_DIR
# (default build/): the host that loads the DLL at run time, the hosts linked at load time with
# each import library, the core's 8-thread C host, and two threads storing folders at once.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
native=${VELDRA_BUILD_DIR:-$root/build}
jobs=$(nproc)

missing=()
for tool in x86_64-w64-mingw32-g++ i686-w64-mingw32-g++ x86_64-w64-mingw32-objdump wine; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "windows-tests: SKIPPED: the Windows DLL builds and Wine host tests need ${missing[*]};"
  echo "  install them with: sudo scripts/install-deps.sh windows"
  exit 0
fi

version=$(sed -n 's/^#define VELDRA_VERSION_STRING "\(.*\)"/\1/p' "$root/include/veldra/version.h")
expected_exports=$'CalculateTrajectory\nCalculateTrajectoryMouse\nSetFolder\nSetFolderD\ntestinga'
status=0

cmake --build "$native" --target veldra_make_reference -j"$jobs" >/dev/null || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native/tests/veldra_make_reference" "$work/reference.bin" || exit 1

for arch in x86_64 i686; do
  build="$root/build-win-$arch"
  preset=$([[ $arch == x86_64 ]] && echo windows-x64 || echo windows-x86)
  echo "== Windows $arch"
  (cd "$root" && cmake --preset "$preset" >/dev/null) || { status=1; continue; }
  cmake --build "$build" -j"$jobs" >/dev/null || { echo "FAIL: $arch build"; status=1; continue; }
  dll="$build/src/VeldraDLL.dll"

  exports=$(x86_64-w64-mingw32-objdump -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
  if [[ "$exports" == "$expected_exports" ]]; then
    echo "exports: $(tr '\n' ' ' <<<"$exports")"
  else
    echo "FAIL: $arch exports are: $exports"; status=1
  fi
  imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u | tr '\n' ' ')
  if [[ "$imports" == "kernel32.dll msvcrt.dll " ]]; then
    echo "imports: $imports(Windows' own DLLs only)"
  else
    echo "FAIL: $arch imports $imports"; status=1
  fi
  if strings -el "$dll" | grep -qx "$version"; then
    echo "version resource: $version"
  else
    echo "FAIL: $arch version resource lacks $version"; status=1
  fi
  if strings -el "$dll" | grep -q 'The Veldra developers. MIT licence'; then
    echo "version resource: MIT licence, The Veldra developers"
  else
    echo "FAIL: $arch version resource lacks the licence"; status=1
  fi
  table=$(strings -el "$dll" | grep '^Correction table ' || true)
  if [[ "$table" == "Correction table built-in sha256:"* ]]; then
    echo "version comments: $table"
  else
    echo "FAIL: $arch version comments lack the correction table: '$table'"; status=1
  fi

  # The core library: exactly the functions of its .def, Windows' own DLLs only; and VeldraDLL
  # holds none of its ground phase or calibration.
  core="$build/src/veldra.dll"
  core_exports=$(x86_64-w64-mingw32-objdump -p "$core" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
  core_expected=$(sed -n 's/^    \(veldra_[a-z_0-9]*\)$/\1/p' "$root/src/capi/veldra.def" | sort)
  if [[ -n "$core_exports" && "$core_exports" == "$core_expected" ]]; then
    echo "veldra.dll exports: the $(wc -l <<<"$core_exports") functions of veldra.def"
  else
    echo "FAIL: $arch veldra.dll exports differ from veldra.def:"; diff <(echo "$core_expected") <(echo "$core_exports"); status=1
  fi
  core_imports=$(x86_64-w64-mingw32-objdump -p "$core" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u | tr '\n' ' ')
  [[ "$core_imports" == "kernel32.dll msvcrt.dll " ]] || { echo "FAIL: $arch veldra.dll imports $core_imports"; status=1; }
  if strings -el "$core" | grep -qx "$version" && strings -el "$core" | grep -qx "veldra.dll"; then
    echo "veldra.dll version resource: $version"
  else
    echo "FAIL: $arch veldra.dll's version resource lacks $version"; status=1
  fi
  # The exports take the core's shot road, but not its C interface or the calibration.
  if x86_64-w64-mingw32-nm "$dll" 2>/dev/null | grep -Eq 'FitCorrectionTable|ParseCorrectionTable|[Cc]alibrat|^[0-9a-f]* [A-Za-z] _?veldra_'; then
    echo "FAIL: $arch VeldraDLL.dll holds calibration or core interface code"; status=1
  fi

  run="$work/$arch"
  mkdir -p "$run"
  cp "$dll" "$core" "$build"/tests/windows/veldra_host*.exe "$build"/tests/windows/veldra_core_host*.exe \
    "$build"/tests/windows/veldra_folder_threads.exe "$work/reference.bin" "$run/"
  export WINEPREFIX="$run/prefix"
  export WINEDLLOVERRIDES="mscoree=;mshtml="  # no Mono or Gecko installer in a fresh prefix
  (cd "$run" && WINEDEBUG=-all wineboot -i >/dev/null 2>&1)
  (cd "$run" && WINEDEBUG=+debugstr timeout 600 wine veldra_host.exe VeldraDLL.dll reference.bin \
      >"$run/out.txt" 2>"$run/err.txt")
  rc=$?
  cat "$run/out.txt"
  [[ $rc -eq 0 ]] || { echo "FAIL: $arch host exit $rc"; tail -n 20 "$run/err.txt"; status=1; }

  # The debugger output between the host's markers, as Wine's debugstr channel shows it.
  debug=$(grep -a 'debugstr:OutputDebugStringA' "$run/err.txt" | sed 's/^.*OutputDebugStringA //')
  expected='"HOST: debug on\n"
"VeldraDLL - : Set base folder = C:\\Veldra Test/\xe9t\xe9\\\n"
"HOST: debug off\n"
"HOST: done\n"'
  if [[ "$debug" == "$expected" ]]; then
    echo "debugger output: the folder line with the debug code, nothing with a wrong one"
  else
    echo "FAIL: $arch debugger output was:"; echo "$debug"; status=1
  fi

  # Load-time linking: the import libraries map the header's names (decorated on x86) to the
  # DLL's undecorated exports, so these hosts start at all only if the mapping is right.
  for host in veldra_host_linked veldra_host_linked_lib; do
    library=$([[ $host == veldra_host_linked ]] && echo libVeldraDLL.dll.a || echo VeldraDLL.lib)
    if [[ ! -f "$run/$host.exe" ]]; then
      echo "FAIL: $arch $host.exe was not built ($library)"; status=1; continue
    fi
    (cd "$run" && WINEDEBUG=-all timeout 600 wine "$host.exe" reference.bin >"$run/$host.txt" 2>&1)
    rc=$?
    if [[ $rc -eq 0 ]] && grep -q "host: all checks passed" "$run/$host.txt"; then
      echo "linked with $library: $(grep '^reference shots' "$run/$host.txt")"
    else
      echo "FAIL: $arch $host (linked with $library) exit $rc:"; tail -n 20 "$run/$host.txt"; status=1
    fi
  done

  # The core's C host: 8 threads with a workspace each, every block the export's, linked with
  # the mingw and the MSVC-style import libraries of both DLLs.
  for host in veldra_core_host veldra_core_host_lib; do
    if [[ ! -f "$run/$host.exe" ]]; then
      echo "FAIL: $arch $host.exe was not built"; status=1; continue
    fi
    (cd "$run" && WINEDEBUG=-all timeout 600 wine "$host.exe" >"$run/$host.txt" 2>&1)
    rc=$?
    if [[ $rc -eq 0 ]] && grep -q "every block equal to the export's" "$run/$host.txt"; then
      echo "$host: $(cat "$run/$host.txt")"
    else
      echo "FAIL: $arch $host exit $rc:"; tail -n 20 "$run/$host.txt"; status=1
    fi
  done

  # Against the rules: two threads in SetFolder and SetFolderD, 2 million calls each (a few
  # seconds; a heap the calls corrupted crashes it, or hangs it in Wine's crash handler).
  (cd "$run" && WINEDEBUG=-all timeout 300 wine veldra_folder_threads.exe 2000000 >"$run/folder_threads.txt" 2>&1)
  rc=$?
  if [[ $rc -eq 0 ]] && grep -q "^folder_threads: 2 threads x 2000000 calls" "$run/folder_threads.txt"; then
    grep '^folder_threads:' "$run/folder_threads.txt"
  else
    echo "FAIL: $arch folder_threads exit $rc:"; tail -n 20 "$run/folder_threads.txt"; status=1
  fi

  # A Visual Studio-style host: clang for the MSVC target, lld-link and VeldraDLL.lib, with an
  # import library for kernel32 made the same way (no Windows SDK here).
  if command -v clang >/dev/null 2>&1 && command -v lld-link >/dev/null 2>&1 &&
     command -v llvm-dlltool >/dev/null 2>&1; then
    target=$([[ $arch == x86_64 ]] && echo x86_64-pc-windows-msvc || echo i686-pc-windows-msvc)
    machine=$([[ $arch == x86_64 ]] && echo i386:x86-64 || echo i386)
    exit_process=$([[ $arch == x86_64 ]] && echo ExitProcess || echo ExitProcess@4)
    printf 'LIBRARY kernel32.dll\nEXPORTS\n    %s\n' "$exit_process" >"$run/kernel32.def"
    if llvm-dlltool -m "$machine" -d "$run/kernel32.def" -l "$run/kernel32.lib" $([[ $arch == i686 ]] && echo -k) &&
       clang --target="$target" -O1 -msse2 -I"$root/include" -c "$root/tests/windows/msvc_host.c" -o "$run/msvc_host.obj" &&
       lld-link /nologo /entry:start /subsystem:console /nodefaultlib /safeseh:no "$run/msvc_host.obj" \
         "$build/src/VeldraDLL.lib" "$run/kernel32.lib" /out:"$run/msvc_host.exe" >"$run/lld.txt" 2>&1; then
      if (cd "$run" && WINEDEBUG=-all timeout 600 wine msvc_host.exe >/dev/null 2>&1); then
        echo "lld-link host with VeldraDLL.lib: driver carry and test block right"
      else
        echo "FAIL: $arch lld-link host with VeldraDLL.lib"; status=1
      fi
    else
      echo "FAIL: $arch lld-link host does not build:"; cat "$run/lld.txt"; status=1
    fi
  else
    echo "lld-link host: SKIPPED: needs clang, lld-link and llvm-dlltool (clang, lld and llvm)"
  fi
  wineserver -k >/dev/null 2>&1 || true
done
[[ $status -eq 0 ]] && echo "windows-tests: all passed"
exit $status

#!/usr/bin/env bash
# Compiles the C# binding into Veldra.dll (build.sh), its tests and the example against that
# assembly with mcs, and runs them with mono against the libraries in $1 (a folder holding
# libVeldraDLL.so and libveldra.so). With $2, the tests use that Veldra.dll instead (the one a
# NuGet package carries).
set -u
here=$(cd "$(dirname "$0")" && pwd)
libdir=$1
if ! command -v mcs >/dev/null 2>&1 || ! command -v mono >/dev/null 2>&1; then
  echo "csharp binding: SKIPPED: Mono is missing (mcs and mono; install mono-mcs and mono-runtime:"
  echo "  sudo scripts/install-deps.sh test)"
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [[ -n "${2:-}" ]]; then
  cp "$2" "$out/Veldra.dll"
else
  "$here/build.sh" "$out" || exit 1
fi
mcs -nologo -warnaserror -unsafe -r:"$out/Veldra.dll" -out:"$out/VeldraTests.exe" "$here"/tests/*.cs || exit 1
mcs -nologo -warnaserror -r:"$out/Veldra.dll" -out:"$out/Example.exe" "$here/Example.cs" || exit 1
LD_LIBRARY_PATH="$libdir" mono "$out/VeldraTests.exe" "$here/../../include/veldra/core.h" 2>"$out/stderr.bin"
status=$?
printf 'VeldraDLL - : Set base folder = C:\\Sim\xe9/\xff\\\nVeldraDLL - : Set base folder = D:/utf8/\xc3\xa9\n' >"$out/expected.bin"
if cmp -s "$out/stderr.bin" "$out/expected.bin"; then
  echo "csharp binding: debug text reached standard error byte for byte"
else
  echo "FAIL: csharp binding debug text:"; od -c "$out/stderr.bin" | head; status=1
fi
example=$(LD_LIBRARY_PATH="$libdir" mono "$out/Example.exe")
grep -q "carry 281.06 yd" <<<"$example" && echo "csharp example: $(head -n 1 <<<"$example")" || { echo "FAIL: csharp example: $example"; status=1; }
exit $status

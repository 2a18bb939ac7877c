#!/usr/bin/env bash
# Builds the Windows DLLs (x64 and x86) and packs what a simulator developer downloads into
# dist/veldra-<version>-windows.zip: both DLLs, the header, the module-definition file, the
# README and a host example.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^#define VELDRA_VERSION_STRING "\(.*\)"/\1/p' "$root/include/veldra/veldra.h")
for arch in x86_64 i686; do
  cmake -S "$root" -B "$root/build-win-$arch" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" >/dev/null
  cmake --build "$root/build-win-$arch" --target VeldraDLL -j"$(nproc)" >/dev/null
done
name=veldra-$version-windows
stage=$(mktemp -d)/$name
trap 'rm -rf "$(dirname "$stage")"' EXIT
mkdir -p "$stage/x64" "$stage/x86" "$stage/include/veldra" "$stage/examples"
cp "$root/build-win-x86_64/src/VeldraDLL.dll" "$stage/x64/"
cp "$root/build-win-i686/src/VeldraDLL.dll" "$stage/x86/"
cp "$root/include/veldra/veldra.h" "$stage/include/veldra/"
cp "$root/src/VeldraDLL.def" "$root/README.md" "$stage/"
cp "$root/examples/host_example.c" "$stage/examples/"
mkdir -p "$root/dist"
rm -f "$root/dist/$name.zip"
(cd "$(dirname "$stage")" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name")
echo "package.sh: dist/$name.zip"
cmake -E tar tf "$root/dist/$name.zip" | sed 's/^/  /'

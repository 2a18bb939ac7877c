#!/usr/bin/env bash
# Builds the Windows DLLs (x64 and x86) and packs what a simulator developer downloads into
# dist/veldra-<version>-windows.zip: per architecture the DLL, its import libraries for mingw
# (libVeldraDLL.dll.a) and Visual Studio (VeldraDLL.lib) and the module-definition file they
# were made from; the header, the README and a host example.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^#define VELDRA_VERSION_STRING "\(.*\)"/\1/p' "$root/include/veldra/version.h")
cd "$root"
for preset in windows-x64 windows-x86; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target VeldraDLL -j"$(nproc)" >/dev/null
done
name=veldra-$version-windows
stage=$(mktemp -d)/$name
trap 'rm -rf "$(dirname "$stage")"' EXIT
mkdir -p "$stage/x64" "$stage/x86" "$stage/include/veldra" "$stage/examples"
for arch in x64 x86; do
  build=$root/build-win-$([[ $arch == x64 ]] && echo x86_64 || echo i686)
  cp "$build/src/VeldraDLL.dll" "$build/src/libVeldraDLL.dll.a" "$build/src/VeldraDLL.lib" "$stage/$arch/"
done
cp "$root/src/VeldraDLL.def" "$stage/x64/VeldraDLL.def"
cp "$root/src/VeldraDLL-x86.def" "$stage/x86/VeldraDLL.def"
cp "$root/include/veldra/veldra.h" "$root/include/veldra/version.h" "$stage/include/veldra/"
cp "$root/README.md" "$stage/"
cp "$root/examples/host_example.c" "$stage/examples/"
mkdir -p "$root/dist"
rm -f "$root/dist/$name.zip"
(cd "$(dirname "$stage")" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name")
echo "package.sh: dist/$name.zip"
cmake -E tar tf "$root/dist/$name.zip" | sed 's/^/  /'

#!/usr/bin/env bash
# Compiles the managed assembly Veldra.dll with Mono's mcs against the .NET Framework 4.7.2
# reference assemblies (what Debian offers; see docs/hosts.md on the target framework):
#   build.sh OUT_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1
refs=/usr/lib/mono/4.7.2-api
[[ -f "$refs/mscorlib.dll" ]] || { echo "build.sh: $refs/mscorlib.dll missing (mono-devel)" >&2; exit 1; }
mkdir -p "$out"
mcs -nologo -warnaserror -unsafe -target:library -optimize+ -debug:portable -nostdlib \
  -r:"$refs/mscorlib.dll" -r:"$refs/System.dll" -doc:"$out/Veldra.xml" -nowarn:1591 \
  -out:"$out/Veldra.dll" "$here/AssemblyInfo.cs" "$here/Veldra.cs" "$here/VeldraCore.cs"

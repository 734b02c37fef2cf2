#!/usr/bin/env bash
# Builds the size-optimised release of Corvanta and writes the two artefacts to dist/:
#   corvanta-VERSION-win64.zip   the program, a Chinese and English readme, the licence
#   corvanta-VERSION-setup.exe   a per-user installer (NSIS); /S installs silently
# The version is the one in CMakeLists.txt's project(). The program must stay within 450 KB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_RELEASE_BUILD:-$root/build-release}
dist=$root/dist
limit=$((450 * 1024))

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCORVANTA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target windows-configure
cmake --build "$build/windows" -j2 --target package_zip package_setup

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/windows/CMakeCache.txt")
packaging=$build/windows/packaging
exe=$packaging/corvanta-$version/corvanta.exe
size=$(stat -c %s "$exe")
mkdir -p "$dist"
cp "$packaging/corvanta-$version-win64.zip" "$packaging/corvanta-$version-setup.exe" "$dist/"

echo "package: corvanta.exe $version is $size bytes ($(( (size + 1023) / 1024 )) KB)"
for f in "$dist/corvanta-$version-win64.zip" "$dist/corvanta-$version-setup.exe"; do
  echo "package: ${f#"$root"/} ($(stat -c %s "$f") bytes)"
done
if [ "$size" -gt "$limit" ]; then
  echo "package: corvanta.exe is larger than 450 KB" >&2
  exit 1
fi

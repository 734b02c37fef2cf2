#!/usr/bin/env bash
# Builds the size-optimised release of Corvanta and writes the two artefacts to dist/:
#   corvanta-VERSION[-HOST]-win64.zip   the program, a Chinese and English readme, the licence
#   corvanta-VERSION[-HOST]-setup.exe   a per-user installer (NSIS); /S installs silently
# The version is the one in CMakeLists.txt's project(). The program must stay within 450 KB.
#
#   package.sh [--server URL]
# URL is the data server the program reads: http:// or https://, a host and an optional port,
# nothing after it (default http://127.0.0.1). A release for another server carries the host
# (and port) in its file names, and names the server in its readme and on the installer's
# welcome page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_RELEASE_BUILD:-$root/build-release}
dist=$root/dist
limit=$((450 * 1024))

usage() { sed -n 's/^#   \(package.sh.*\)/usage: \1/p' "$0"; }
server=http://127.0.0.1
while [ $# -gt 0 ]; do
  case $1 in
    --server)
      [ $# -ge 2 ] || { echo "package: --server needs an address" >&2; usage >&2; exit 2; }
      server=$2
      shift 2 ;;
    --server=*) server=${1#--server=}; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "package: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done

"$root/scripts/setup.sh"

# Refused before anything is built, with CMake's own check (the configure below makes it too).
if ! reason=$(cmake -DCORVANTA_SERVER_BASE="$server" -P "$root/cmake/ServerBase.cmake" 2>&1); then
  echo "package: refused: $(printf '%s\n' "$reason" | sed -n 's/^  //p' | tr '\n' ' ' | sed 's/ *$//')" >&2
  exit 2
fi

# The address is passed on every run: the cache would otherwise keep the last release's.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCORVANTA_SANITIZE=OFF \
  -DCORVANTA_SERVER_BASE="$server" >/dev/null
cmake --build "$build" -j2 --target windows-configure
cmake --build "$build/windows" -j2 --target package_zip package_setup

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/windows/CMakeCache.txt")
built_for=$(sed -n 's/^CORVANTA_SERVER_BASE:STRING=//p' "$build/windows/CMakeCache.txt")
if [ "$built_for" != "$server" ]; then
  echo "package: the Windows build is configured for '$built_for', not '$server'" >&2
  exit 1
fi
packaging=$build/windows/packaging
exe=$packaging/corvanta-$version/corvanta.exe
size=$(stat -c %s "$exe")
mapfile -t files < "$packaging/release-files.txt"
mkdir -p "$dist"
cp "${files[@]}" "$dist/"

echo "package: corvanta.exe $version for $server is $size bytes ($(( (size + 1023) / 1024 )) KB)"
for f in "${files[@]}"; do
  echo "package: dist/$(basename "$f") ($(stat -c %s "$dist/$(basename "$f")") bytes)"
done
if [ "$size" -gt "$limit" ]; then
  echo "package: corvanta.exe is larger than 450 KB" >&2
  exit 1
fi

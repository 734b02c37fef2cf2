#!/usr/bin/env bash
# Sets up this machine, builds everything (native with sanitizers, and for Windows) and runs every
# test: the native ones directly, the Windows ones under Wine on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BUILD:-$root/build}

"$root/scripts/setup.sh"
# CORVANTA_CLANG=1 also builds and tests the Windows programs with clang (CI does).
cmake -S "$root" -B "$build" -G Ninja -DCORVANTA_CLANG="${CORVANTA_CLANG:-OFF}"
cmake --build "$build" -j2

# Tests always get a display of their own, so they never click on the user's desktop.
export CORVANTA_XVFB=1
. "$root/scripts/wine-env.sh"
trap corvanta_wine_stop EXIT
corvanta_wine_start "$root"
ctest --test-dir "$build" --output-on-failure -j2 "$@"

# The scanner's parser and scan under the fuzzer for a fixed number of inputs, so every run
# exercises malformed snapshots too.
CORVANTA_FUZZ_RUNS=20000 "$root/scripts/fuzz.sh" 0 scanner

# The scanner's Debian package, built, then installed, run as its service would run it, and
# purged. It needs root and takes dpkg's lock, so it runs here on its own, after the others.
"$root/scripts/package-server.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
bash "$root/packaging/server/package_test.sh" "$root/dist/corvanta-scanner_${version}_amd64.deb"

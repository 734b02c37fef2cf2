#!/usr/bin/env bash
# Builds the release for https://localhost:PORT with scripts/package.sh into RELEASE_DIR, for the
# nginx test to run. Its artefacts also land in dist/, under names that carry the host and port.
#   package_release.sh RELEASE_DIR PORT
set -euo pipefail
release=$1 port=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! CORVANTA_RELEASE_BUILD=$release bash "$root/scripts/package.sh" --server "https://localhost:$port" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  exit 1
fi
grep '^package: corvanta.exe' "$log"

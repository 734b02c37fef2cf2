#!/usr/bin/env bash
# scripts/package.sh refuses a server address it cannot build for before it builds anything,
# with a message that names the address; and it refuses arguments it does not know.
#   package_args_test.sh <repository root>
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-package-args.XXXXXX")
trap 'rm -rf "$work"' EXIT
export CORVANTA_RELEASE_BUILD=$work/build

fail() { echo "package args test: $*" >&2; exit 1; }

# arguments | words the refusal must contain
cases=(
  "--server ftp://x|ftp://x"
  "--server https://odds.example.com/feed|https://odds.example.com/feed"
  "--server=http://odds.example.com/|http://odds.example.com/"
  "--server http://odds.example.com:99999|http://odds.example.com:99999"
  "--server|needs an address"
  "--serve http://x|unknown argument '--serve'"
)
for c in "${cases[@]}"; do
  args=${c%%|*} words=${c#*|}
  # shellcheck disable=SC2086 # the arguments are split on purpose
  if bash "$root/scripts/package.sh" $args >"$work/out" 2>"$work/err"; then
    fail "package.sh $args succeeded"
  fi
  grep -qF -- "$words" "$work/err" || fail "package.sh $args: no '$words' in: $(cat "$work/err")"
  [ ! -e "$CORVANTA_RELEASE_BUILD" ] || fail "package.sh $args configured a build before refusing"
done
echo "package args test: ${#cases[@]} refusals"

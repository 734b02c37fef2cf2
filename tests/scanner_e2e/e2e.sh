#!/usr/bin/env bash
# Starts the scanner on the fixed snapshots on a free port of 127.0.0.1, runs the real program
# against it under Wine, and stops the scanner. Needs a Wine prefix and a display (the test
# script provides both); without them the test is skipped.
#   e2e.sh SCANNER WINDOWS_PROGRAM ODDS_DIR
set -euo pipefail
scanner=$1 program=$2 odds=$3
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "e2e: no Wine prefix or display; run through scripts/test.sh" >&2
  exit 77
fi
log=$(mktemp)
# The fixed prices carry a fixed last_update: an age limit of a century keeps them fresh.
"$scanner" --odds "$odds" --port 0 --max-age 3153600000 2>"$log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
  [ -n "$port" ] && curl -sf -o /dev/null --max-time 1 "http://127.0.0.1:$port/777.asp" && break
  kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "e2e: the scanner did not start" >&2; cat "$log" >&2; exit 1; }
status=0
wine "$program" "http://127.0.0.1:$port" </dev/null || status=$?
kill -TERM "$pid"
wait "$pid" || { echo "e2e: the scanner did not stop cleanly" >&2; status=1; }
exit "$status"

#!/usr/bin/env bash
# The demo's path end to end: the odds simulator serving the provider's API on a free port of
# 127.0.0.1, the scanner reading it with --api and the key from CORVANTA_ODDS_KEY, and the real
# program under Wine, which must show the rows and, on a click on side A's button, start the
# browser with side A's bet slip. Needs a Wine prefix and a display (the test script provides
# both); without them the test is skipped.
#   e2e_api.sh SIMULATOR SCANNER WINDOWS_PROGRAM
set -euo pipefail
sim=$1 scanner=$2 program=$3
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "e2e: no Wine prefix or display; run through scripts/test.sh" >&2
  exit 77
fi
work=$(mktemp -d)
sim_pid=
scanner_pid=
stop() {
  local pid
  for pid in $scanner_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT

# port_of LOG PID: the port from the "serving on 127.0.0.1:PORT" line, once the process logs it.
port_of() {
  local port
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1" | head -n 1)
    [ -n "$port" ] && { echo "$port"; return 0; }
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "e2e: $(basename "$1" .log) did not start" >&2
  cat "$1" >&2
  return 1
}

key=e2e-key-$$
# No lagging prices, only the standing opportunity of the first match (seeded, so match sim-1)
# at Bet365's home side of its handicap line; credits enough that the scanner's budget polls
# every sport as often as it may.
"$sim" --serve 0 --key "$key" --seed 7 --arbitrage 0 --standing 20 --credits 100000000 \
  2>"$work/sim.log" </dev/null &
sim_pid=$!
sim_port=$(port_of "$work/sim.log" "$sim_pid")

CORVANTA_ODDS_KEY=$key "$scanner" --api "http://127.0.0.1:$sim_port" --port 0 \
  2>"$work/scanner.log" </dev/null &
scanner_pid=$!
port=$(port_of "$work/scanner.log" "$scanner_pid")

status=0
wine "$program" "http://127.0.0.1:$port" \
  --bet-slip "https://www.bet365.example/betslip?event=sim-1&market=spreads&pick=home" </dev/null || status=$?

# The scanner took the operator's path: it listed the sports and paid for odds with the key.
grep -q "GET /v4/sports 200" "$work/sim.log" || { echo "e2e: the scanner never listed the sports" >&2; status=1; }
grep -q "GET /v4/sports/[a-z_]*/odds 200" "$work/sim.log" || { echo "e2e: the scanner never got odds" >&2; status=1; }
if grep -q -- "$key" "$work/scanner.log"; then
  echo "e2e: the key is in the scanner's log" >&2
  status=1
fi
kill -TERM "$scanner_pid"
wait "$scanner_pid" || { echo "e2e: the scanner did not stop cleanly" >&2; status=1; }
scanner_pid=
if [ "$status" != 0 ]; then
  echo "--- scanner log (last 40 lines)" >&2; tail -n 40 "$work/scanner.log" >&2
  echo "--- simulator log (last 20 lines)" >&2; tail -n 20 "$work/sim.log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# The shipped nginx site in front of the scanner under many bettors: CLIENTS simulated programs
# (default 500), each polling the feed every 6 s over TLS (and now and then clicking a row or
# opening the home page), each from a source address of its own in 127.0.0.0/8, for SECONDS
# (default 60) against the scanner on the odds simulator. Prints what the clients saw (answers,
# failures, latency percentiles), nginx's own p99 request time, and how many requests reached
# the scanner per path: the cache should let through no more than one per second, plus one.
# Knobs: CORVANTA_BENCH_BUILD=<dir> (default build-bench), CORVANTA_BENCH_CLIENTS,
# CORVANTA_BENCH_SECONDS, CORVANTA_BENCH_PORT (default 28443).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_BENCH_BUILD:-$root/build-bench}
clients=${CORVANTA_BENCH_CLIENTS:-500}
seconds=${CORVANTA_BENCH_SECONDS:-60}
port=${CORVANTA_BENCH_PORT:-28443}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTA_WINDOWS=OFF \
  -DCORVANTA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target corvanta-scanner corvanta-odds-sim poll_clients >/dev/null
scanner=$build/src/scanner/corvanta-scanner
sim=$build/tools/odds_sim/corvanta-odds-sim
poll=$build/bench/nginx/poll_clients

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
. "$root/tests/nginx/nginx_site.sh"

corvanta_test_authority "$work"
mkdir -p "$work/odds"
"$sim" --out "$work/odds" 2>/dev/null &
pids+=($!)
"$scanner" --odds "$work/odds" --port 0 2>"$work/scanner.log" &
pids+=($!)
upstream=$(corvanta_scanner_port "$work/scanner.log" "${pids[-1]}")
corvanta_nginx_conf "$work" "$root/packaging/nginx/corvanta.conf" "$port" "$upstream"
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
corvanta_wait_https "https://localhost:$port/777.asp" "$work/ca.pem" "${pids[-1]}"

# Requests the scanner has answered per path, all statuses together, from its own counters.
reached() {
  curl -s "http://127.0.0.1:$upstream/metrics" | awk '
    /^corvanta_http_requests_total/ { split($1, a, "\""); n[a[2]] += $2 }
    END { for (p in n) print p, n[p] }'
}
reached >"$work/before"
: >"$work/access.log"
started=$(date +%s.%N)
summary=$("$poll" "https://localhost:$port" "$work/ca.pem" "$clients" 6 "$seconds")
elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
reached >"$work/after"

value() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$summary"; }
echo "== $clients clients, each polling every 6 s over TLS from its own address, for ${seconds} s (run took ${elapsed} s)"
echo "  clients saw:  $summary"
nginx_p99=$(awk '{ print $NF }' "$work/access.log" | sort -n |
  awk '{ t[NR] = $1 } END { i = int(NR * 0.99); if (i < 1) i = 1; printf "%.0f", t[i] * 1000 }')
echo "  nginx:        $(wc -l <"$work/access.log") requests logged, p99 request time ${nginx_p99} ms (it logs whole milliseconds)"
limit=$(awk -v e="$elapsed" 'BEGIN { printf "%d", int(e) + 1 }')
echo "  reached the scanner during the run (limit per path: one per second of the run, plus one = $limit):"
status=0
for path in /777.asp /999.txt "/user.asp?a=8" /; do
  before=$(awk -v p="$path" '$1 == p { print $2 }' "$work/before")
  after=$(awk -v p="$path" '$1 == p { print $2 }' "$work/after")
  n=$(( ${after:-0} - ${before:-0} ))
  verdict=ok
  [ "$n" -le "$limit" ] || { verdict="OVER"; status=1; }
  printf '    %-15s %6d   %s\n' "$path" "$n" "$verdict"
done
[ "$(value failures)" = 0 ] || status=1
exit "$status"
